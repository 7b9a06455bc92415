#pragma once

// Test controls of files a page's renderer holds (docs/api.md, "Test builds"): renderers have no file dialog,
// so a test stands for the user who picks one.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddRendererFileControls(binding::ModuleExports& members);

}  // namespace test_controls
