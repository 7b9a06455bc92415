#pragma once

// Test controls of the app object's Windows integration (docs/api.md, "Test builds"): the simulated registry
// read back and seeded; the shell's recent documents, taskbar identity, keyboard input, Windows version and
// jump lists.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddAppControls(binding::ModuleExports& members);

}  // namespace test_controls
