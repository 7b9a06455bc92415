#pragma once

// Test controls of the session's clipboard (docs/api.md, "Test builds"): its buffers as another program sees
// them, the updates this process made, contents put there as another program would, and holding the answers
// of image reads.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddClipboardControls(binding::ModuleExports& members);

}  // namespace test_controls
