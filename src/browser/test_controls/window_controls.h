#pragma once

// The test controls of windows beyond the user's actions on a base window (base_window_controls.h): any window
// message, sent at once, and a window's rectangle in pixels; the mouse, a screen reader's traces, the taskbar's
// re-creation and the low-level mouse hooks. A window is named by its id or by an object whose `id` is one (a
// window object); one that no open window has throws an Error.
// Names and arguments: docs/api.md, "Test builds".

#include "src/binding/module_exports.h"

namespace test_controls {

inline constexpr char kNoSuchWindowMessage[] = "No open window has this id";

void AddWindowControls(binding::ModuleExports& members);

}  // namespace test_controls
