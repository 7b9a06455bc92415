#pragma once

// Test controls of page messages from the main process to a page's renderer (docs/api.md, "Test builds"): a
// message into the main frame of a page, over the frame's RendererApi pipe, as the frame handle sends one; a
// frame of the page navigated as its renderer asks.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddRendererIpcControls(binding::ModuleExports& members);

}  // namespace test_controls
