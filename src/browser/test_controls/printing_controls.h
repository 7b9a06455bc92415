#pragma once

// Test controls of printing: the simulated print system's printers and its enumeration failures.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPrintingControls(binding::ModuleExports& members);

}  // namespace test_controls
