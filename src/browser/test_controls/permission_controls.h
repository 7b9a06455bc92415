#pragma once

// Test controls of permissions: which kinds of page requests the pages' permission helpers refuse.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPermissionControls(binding::ModuleExports& members);

}  // namespace test_controls
