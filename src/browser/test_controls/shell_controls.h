#pragma once

// Test controls of the desktop shell (docs/api.md, "Test builds"): the requests it was asked, by every process
// of the user, and clearing that record.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddShellControls(binding::ModuleExports& members);

}  // namespace test_controls
