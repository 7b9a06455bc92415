#pragma once

// Controls of the simulated system's menus (ui::MenuRunnerTestControls) and of windows' menus; paths are arrays
// of item indexes, level by level:
//
//   menuPopups()                          the open popups: [{window (its id), x, y, itemIndex, source, levels}],
//                                         each level as its presenter reads it: [{kind, label, visible, enabled,
//                                         checked, shortcut}] (kind: the toolkit's number)
//   openMenuLevels(windowId, path)        opens the submenus along the path in the window's popup
//   chooseMenuItem(windowId, path)        chooses the item at the path (as a left click)
//   dismissMenu(windowId)                 dismisses the window's popup
//   clickMenuBar(window, path)            clicks the path in the window's menu bar
//   pressWindowAccelerator(window, text)  a key press in a window without a page: its menu's shortcut
// Each but the first answers whether it did anything.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddMenuControls(binding::ModuleExports& members);

}  // namespace test_controls
