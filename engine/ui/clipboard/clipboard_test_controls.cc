/*
 * Lets tests inspect and fill clipboard buffers, and delay image answers, by acting directly on
 * the state in ui::internal.
 */
#include "engine/ui/clipboard/clipboard_test_controls.h"

#include <utility>
#include <vector>

#include "engine/base/task/task_runner.h"
#include "engine/ui/clipboard/clipboard_internal.h"

namespace ui {

int ClipboardTestControls::CommitCount() { return internal::g_commit_count; }

std::map<std::string, std::string> ClipboardTestControls::ReadBack(ClipboardBuffer buffer) {
  return internal::ReadBuffer(buffer);
}

void ClipboardTestControls::Seed(ClipboardBuffer buffer, const std::map<std::string, std::string>& formats) {
  internal::WriteBuffer(buffer, formats);
  --internal::g_commit_count;  // another program's write is not this process's commit
}

void ClipboardTestControls::HoldImageAnswers(bool hold) {
  internal::g_hold_image_answers = hold;
  if (hold) return;
  // The flag is already down here. Moving the list out leaves the shared vector in an unspecified
  // state, so it is cleared before any answer is posted; the answers then run as later tasks, not
  // inside this call.
  std::vector<base::OnceClosure> held = std::move(internal::HeldImageAnswers());
  internal::HeldImageAnswers().clear();
  for (base::OnceClosure& answer : held)
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(answer));
}

}  // namespace ui
