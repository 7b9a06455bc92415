#pragma once

// Test controls of desktop capture: windows to capture, displays, and failures of the screens' device names.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddDesktopCaptureControls(binding::ModuleExports& members);

}  // namespace test_controls
