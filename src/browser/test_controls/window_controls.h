#pragma once

// The test controls of windows and displays: the user's actions on a window (drags, the caption buttons, a right
// click, application commands, a screen reader's requests), raw window messages, what the taskbar keeps for a
// window, and changes of the virtual display set. A window is named by its id, the one its script object
// carries; an id that no open window has throws an Error. Each action sends what the system sends for it, at once,
// so its events have been emitted when the control returns. Names and arguments: docs/api.md, "Test builds".

#include "src/binding/module_exports.h"

namespace test_controls {

inline constexpr char kNoSuchWindowMessage[] = "No open window has this id";

void AddWindowControls(binding::ModuleExports& members);

}  // namespace test_controls
