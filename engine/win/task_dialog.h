#pragma once

// The system's task dialogs (message boxes with buttons, a check box and an icon) and its error box, simulated:
// nothing is drawn. A task dialog takes the next answer tests queued, when there is one, and closes at once;
// otherwise it stays open, blocking the thread that shows it, until a control presses one of its buttons (with a
// check-box state) or its handle closes it. A dialog shown on the main thread, where no control can reach it
// while it blocks, answers as closed instead. Error boxes are recorded and close at once.
//
//   win::TaskDialogResult result = win::ShowTaskDialog(config, [&](int64_t handle) { slot = handle; });
//   if (!result.button) ...   // closed without a button
//
// Any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/win/win_types.h"

namespace win {

struct TaskDialogConfig {
  HWND owner = nullptr;
  // The box's kind: the icon and sound it comes with (the runtime's numbers).
  int32_t kind = 0;
  std::u16string title;
  std::u16string message;
  std::u16string detail;
  std::vector<std::u16string> buttons;
  int32_t default_button = -1;
  // The buttons shown as command links rather than plain buttons.
  bool command_links = false;
  // No check box when empty.
  std::u16string checkbox_label;
  bool checkbox_checked = false;
  // The width of the icon shown; 0 for none.
  int32_t icon_width = 0;
};

struct TaskDialogResult {
  // The index of the pressed button; none when the dialog was closed without one.
  std::optional<int32_t> button;
  bool checkbox_checked = false;
};

// Shows the dialog; `on_created` is told its handle (never 0) before it waits.
TaskDialogResult ShowTaskDialog(const TaskDialogConfig& config, const std::function<void(int64_t)>& on_created);
// Closes the dialog with that handle, as closing its window does; false when no such dialog is open.
bool CloseTaskDialog(int64_t handle);
// The error box.
void ShowErrorBox(const std::u16string& heading, const std::u16string& content);

struct TaskDialogRecord {
  int64_t handle = 0;
  TaskDialogConfig config;
  bool open = false;
  TaskDialogResult result;
};

struct ErrorBoxRecord {
  std::u16string heading;
  std::u16string content;
};

// The tests' side.
class TaskDialogTestControls {
 public:
  // The next dialog's answer.
  static void QueueAnswer(TaskDialogResult answer);
  // Every dialog shown, in order, open or not.
  static std::vector<TaskDialogRecord> Dialogs();
  // Presses a button of the open dialog; false when it is not open or has no such button.
  static bool PressButton(int64_t handle, int32_t button, bool checkbox_checked);
  static std::vector<ErrorBoxRecord> ErrorBoxes();
  static void Reset();
};

}  // namespace win
