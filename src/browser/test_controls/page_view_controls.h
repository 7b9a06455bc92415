#pragma once

// Test controls of how pages show: the renderer of a page object with its frames' settings.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPageViewControls(binding::ModuleExports& members);

}  // namespace test_controls
