#pragma once

// Test controls of page objects: what a page's engine page recorded of the requests scripts made.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPageRequestControls(binding::ModuleExports& members);

}  // namespace test_controls
