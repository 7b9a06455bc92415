/*
 * Shows simulated dialogs by recording them and blocking the caller until each has a result. A
 * dialog ends through a queued answer, at once on the main thread when none is queued, or through
 * a button press or close from elsewhere. One mutex guards all records, and one condition variable
 * wakes the waiting callers.
 */
#include "engine/win/task_dialog.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace win {

namespace {

// Shared between the list and the waiting caller, so the caller can still read its result after
// Reset has dropped the closed dialog from the list.
struct Dialog {
  TaskDialogRecord record;
  bool ended = false;
};

struct DialogState {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<TaskDialogResult> answers;
  std::vector<std::shared_ptr<Dialog>> shown;
  std::vector<ErrorBoxRecord> error_boxes;
  int64_t next_handle = 0x10000;
};

DialogState& State() {
  static base::NoDestructor<DialogState> state;
  return *state;
}

// The caller must hold the lock. Closed dialogs are passed over, so a dialog cannot be ended twice
// through its handle.
std::shared_ptr<Dialog> FindOpen(DialogState& state, int64_t handle) {
  for (const std::shared_ptr<Dialog>& dialog : state.shown) {
    if (dialog->record.handle == handle && dialog->record.open) return dialog;
  }
  return nullptr;
}

void End(DialogState& state, Dialog& dialog, TaskDialogResult result) {
  dialog.record.open = false;
  dialog.record.result = result;
  dialog.ended = true;
  // Wakes every waiter because all dialogs share this condition; waking just one could reach the
  // caller of a different dialog.
  state.changed.notify_all();
}

}  // namespace

TaskDialogResult ShowTaskDialog(const TaskDialogConfig& config, const std::function<void(int64_t)>& on_created) {
  DialogState& state = State();
  auto dialog = std::make_shared<Dialog>();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    dialog->record.handle = state.next_handle++;
    dialog->record.config = config;
    dialog->record.open = true;
    state.shown.push_back(dialog);
  }
  // Runs without the lock, so the callback may itself close the dialog by its handle.
  on_created(dialog->record.handle);
  std::unique_lock<std::mutex> hold(state.lock);
  // Catches a dialog that ended during the callback, before it would use up a queued answer.
  if (dialog->ended) return dialog->record.result;
  if (!state.answers.empty()) {
    TaskDialogResult answer = state.answers.front();
    state.answers.pop_front();
    End(state, *dialog, answer);
  } else if (base::IsOnMainThread()) {
    // No button is chosen and the checkbox keeps its initial state; the main thread never waits
    // here.
    End(state, *dialog, {std::nullopt, config.checkbox_checked});
  }
  // After either branch above the condition already holds, so this returns without blocking.
  state.changed.wait(hold, [&] { return dialog->ended; });
  return dialog->record.result;
}

bool CloseTaskDialog(int64_t handle) {
  DialogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  std::shared_ptr<Dialog> dialog = FindOpen(state, handle);
  if (!dialog) return false;
  End(state, *dialog, {std::nullopt, dialog->record.config.checkbox_checked});
  return true;
}

void ShowErrorBox(const std::u16string& heading, const std::u16string& content) {
  DialogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.error_boxes.push_back({heading, content});
}

// static
void TaskDialogTestControls::QueueAnswer(TaskDialogResult answer) {
  DialogState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // Does not wake a dialog that is already waiting; the next one to reach the queue takes it.
  state.answers.push_back(answer);
}

// static
std::vector<TaskDialogRecord> TaskDialogTestControls::Dialogs() {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  std::vector<TaskDialogRecord> records;
  for (const std::shared_ptr<Dialog>& dialog : state.shown) records.push_back(dialog->record);
  return records;
}

// static
bool TaskDialogTestControls::PressButton(int64_t handle, int32_t button, bool checkbox_checked) {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  std::shared_ptr<Dialog> dialog = FindOpen(state, handle);
  // The button is an index: with two buttons, 0 and 1 are accepted and 2 is refused. Negative
  // values are ruled out before the cast, which would turn them into huge ones.
  if (!dialog || button < 0 || static_cast<size_t>(button) >= dialog->record.config.buttons.size()) return false;
  End(state, *dialog, {button, checkbox_checked});
  return true;
}

// static
std::vector<ErrorBoxRecord> TaskDialogTestControls::ErrorBoxes() {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.error_boxes;
}

// static
void TaskDialogTestControls::Reset() {
  auto& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.answers.clear();
  state.error_boxes.clear();
  // Open dialogs stay listed so that their waiting callers can still be answered. Handles keep
  // counting up and are not reused.
  std::erase_if(state.shown, [](const std::shared_ptr<Dialog>& dialog) { return !dialog->record.open; });
}

}  // namespace win
