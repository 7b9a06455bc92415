#pragma once

// Test controls of the built-in scripts: how the main thread's compilations used the executable's code caches.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddBuiltinScriptControls(binding::ModuleExports& members);

}  // namespace test_controls
