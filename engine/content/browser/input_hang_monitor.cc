/*
 * Counts input sent against answers and keeps at most one cancelable delayed task running while
 * the renderer is responsive. That task marks the renderer unresponsive when it fires; an answer
 * cancels it and clears the mark.
 */
#include "engine/content/browser/input_hang_monitor.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"

namespace content {
namespace {

base::TimeDelta g_hang_delay = InputHangMonitor::kDefaultHangDelay;

}  // namespace

// static
void InputHangMonitor::SetHangDelayForTesting(base::TimeDelta delay) { g_hang_delay = delay; }

// static
base::TimeDelta InputHangMonitor::GetHangDelay() { return g_hang_delay; }

InputHangMonitor::InputHangMonitor(base::RepeatingCallback<void(bool)> on_change)
    : on_change_(std::move(on_change)), hang_delay_(g_hang_delay) {}

InputHangMonitor::~InputHangMonitor() = default;

void InputHangMonitor::InputSent() {
  ++unanswered_;
  // An unresponsive renderer stays so until it answers; a running watch keeps its start.
  if (!unresponsive_ && watch_.IsCancelled()) StartWatch();
}

void InputHangMonitor::InputAnswered() {
  CHECK_GT(unanswered_, 0) << "an answer to input that was never sent";
  --unanswered_;
  // Each answer restarts the full delay for what remains: with three inputs sent and one answered,
  // the two left get a fresh watch from now.
  watch_.Cancel();
  if (unanswered_ > 0) StartWatch();
  if (unresponsive_) {
    unresponsive_ = false;
    on_change_.Run(false);
  }
}

void InputHangMonitor::StartWatch() {
  // Unretained relies on watch_ being a member: its destruction cancels the posted task.
  watch_.Reset(base::BindOnce(&InputHangMonitor::OnHangDelayPassed, base::Unretained(this)));
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(watch_.callback(), hang_delay_);
}

void InputHangMonitor::OnHangDelayPassed() {
  unresponsive_ = true;
  on_change_.Run(true);
}

}  // namespace content
