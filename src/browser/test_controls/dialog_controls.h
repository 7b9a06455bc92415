#pragma once

// Controls of the simulated system's file dialogs (win::FileDialogQueue) and task dialogs
// (win::TaskDialogTestControls):
//
//   queueFileDialogAnswer(answer)     the next file dialog's answer: an array of paths, null (a cancel), or
//                                     {failAt: step, code} (that step fails with the HRESULT code; steps 1 create,
//                                     2 options, 3 file name, 4 title, 5 OK label, 6 types, 7 type index,
//                                     8 default extension, 9 folder, 10 show, 11 results)
//   fileDialogsShown()                [{save, options, fileName, title, okLabel, types: [{name, pattern}],
//                                     typeIndex, defaultExtension, folder, owned, calls: [{name, mainThread}]}]
//   resetFileDialogs()
//   queueMessageBoxAnswer(button, checked)   the next task dialog's answer
//   messageBoxes()                    [{handle, open, kind, title, message, detail, buttons, defaultButton,
//                                     commandLinks, checkboxLabel, checkboxChecked, iconWidth, owned,
//                                     pressedButton (null: closed without one), checked}]
//   pressMessageBoxButton(handle, button, checked)   whether an open box had that button
//   errorBoxes()                      [{heading, content}]
//   resetMessageBoxes()               forgets the answers, the error boxes and the closed boxes

#include "src/binding/module_exports.h"

namespace test_controls {

void AddDialogControls(binding::ModuleExports& members);

}  // namespace test_controls
