#pragma once

// Test controls of what a page's renderer was given: the settings its main frame holds, and how often the
// process built the pages' default font families.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPageSettingsControls(binding::ModuleExports& members);

}  // namespace test_controls
