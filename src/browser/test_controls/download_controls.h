#pragma once

// The test controls of a profile's downloads: its engine items as they are, and cancelling one.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddDownloadControls(binding::ModuleExports& members);

}  // namespace test_controls
