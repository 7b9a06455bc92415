#pragma once

// Test controls of printing: the simulated print system's printers, its enumeration failures and the jobs its
// printers got.

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddPrintingControls(binding::ModuleExports& members);

}  // namespace test_controls
