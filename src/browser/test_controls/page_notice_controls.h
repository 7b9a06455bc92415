#pragma once

// Test controls of page objects: the engine's notices about a page that no stand-in renderer gives, made by
// the page's engine page as its renderer would make them.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPageNoticeControls(binding::ModuleExports& members);

}  // namespace test_controls
