#pragma once

// Test controls of page debuggers: messages a page's debugging agent sends its clients as if it had made them
// (replies of any shape, events, bytes that are not UTF-8).

namespace binding {
class ModuleExports;
}

namespace test_controls {

void AddDebuggerControls(binding::ModuleExports& members);

}  // namespace test_controls
