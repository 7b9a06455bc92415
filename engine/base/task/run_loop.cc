/*
 * Runs a thread's tasks by looping over the delegate registered in a thread-local pointer, which
 * must exist before a RunLoop is made. Each pass checks for a quit, then tries one ready task,
 * then leaves if asked to quit when idle, and otherwise blocks in the delegate. Quit requests go
 * through a reference-counted state that sets an atomic flag and wakes the delegate while Run is
 * active.
 */
#include "engine/base/task/run_loop.h"

#include <algorithm>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/descriptor_watch_set.h"

namespace base {
namespace {

thread_local RunLoop::Delegate* t_delegate = nullptr;
thread_local std::vector<RunLoop::NestingObserver*> t_nesting_observers;

}  // namespace

RunLoop::Delegate::Delegate() {
  CHECK(!t_delegate) << "a thread has at most one task executor";
  t_delegate = this;
}

RunLoop::Delegate::~Delegate() {
  DCHECK(t_delegate == this);
  DCHECK(run_depth_ == 0) << "task executor destroyed while a RunLoop runs";
  t_delegate = nullptr;
}

scoped_refptr<internal::DescriptorWatchSet> RunLoop::Delegate::DescriptorWatchSetFor(
    const SequencedTaskRunner& /*runner*/) {
  return nullptr;
}

// The flag is set before the lock is taken, so a request that finds no running delegate is still
// seen by a Run that starts later.
void RunLoop::QuitState::RequestQuit(bool when_idle) {
  (when_idle ? quit_when_idle : quit).store(true, std::memory_order_release);
  // Under the lock: Run cannot return (and its delegate go away) between the check and the wake-up.
  std::lock_guard lock(mutex_);
  if (running_delegate_) running_delegate_->WakeUp();
}

void RunLoop::QuitState::SetRunningDelegate(Delegate* delegate) {
  std::lock_guard lock(mutex_);
  running_delegate_ = delegate;
}

RunLoop::RunLoop(Type type) : type_(type), delegate_(t_delegate), state_(MakeRefCounted<QuitState>()) {
  CHECK(delegate_) << "a RunLoop needs a task executor on its thread";
}

RunLoop::~RunLoop() = default;

void RunLoop::Run() {
  CHECK(t_delegate == delegate_) << "a RunLoop runs on the thread that made it";
  DCHECK(!ran_) << "a RunLoop runs once";
  ran_ = true;

  // Read before the increment: an outermost Run sees depth 0 and is not nested, while a Run inside
  // one of its tasks sees 1 and is.
  const bool nested = delegate_->run_depth_ > 0;
  const bool tasks_allowed = !nested || type_ == Type::kNestableTasksAllowed;
  ++delegate_->run_depth_;
  state_->SetRunningDelegate(delegate_);
  if (nested && tasks_allowed && !t_nesting_observers.empty()) {
    // A copy: an observer may remove itself.
    const std::vector<NestingObserver*> observers = t_nesting_observers;
    for (NestingObserver* observer : observers) {
      // The copy may still hold an observer that an earlier one removed, perhaps destroyed since,
      // so only those still registered are called.
      if (std::find(t_nesting_observers.begin(), t_nesting_observers.end(), observer) != t_nesting_observers.end()) {
        observer->OnBeginNestedRunLoop();
      }
    }
  }

  while (!state_->quit.load(std::memory_order_acquire)) {
    // Going back to the top after each task lets a quit made by that task take effect before the
    // next one runs.
    if (tasks_allowed && delegate_->RunOneReadyTask(nested)) continue;
    if (state_->quit_when_idle.load(std::memory_order_acquire)) {
      if (tasks_allowed && delegate_->RunTaskBeforeIdle(nested)) continue;
      // A nested kDefault loop gets here without looking for tasks, so for it a quit when idle
      // acts like a plain quit.
      break;
    }
    delegate_->WaitForWork(tasks_allowed);
  }

  // Takes the same mutex as RequestQuit, so a wake-up in progress finishes first and later
  // requests no longer touch the delegate.
  state_->SetRunningDelegate(nullptr);
  --delegate_->run_depth_;
}

void RunLoop::RunUntilIdle() {
  QuitWhenIdle();
  Run();
}

void RunLoop::Quit() { state_->RequestQuit(false); }

void RunLoop::QuitWhenIdle() { state_->RequestQuit(true); }

void RunLoop::RequestQuitFromClosure(const scoped_refptr<QuitState>& state, bool when_idle) {
  state->RequestQuit(when_idle);
}

// Binds the shared state rather than this loop, so the closure stays valid after the loop is
// destroyed.
RepeatingClosure RunLoop::QuitClosure() { return BindRepeating(&RunLoop::RequestQuitFromClosure, state_, false); }

RepeatingClosure RunLoop::QuitWhenIdleClosure() {
  return BindRepeating(&RunLoop::RequestQuitFromClosure, state_, true);
}

bool RunLoop::AnyQuitCalled() const {
  return state_->quit.load(std::memory_order_acquire) || state_->quit_when_idle.load(std::memory_order_acquire);
}

// static
void RunLoop::AddNestingObserverOnCurrentThread(NestingObserver* observer) { t_nesting_observers.push_back(observer); }

// static
void RunLoop::RemoveNestingObserverOnCurrentThread(NestingObserver* observer) {
  std::erase(t_nesting_observers, observer);
}

// static
bool RunLoop::SetWaitSourceForCurrentThread(WaitSource* source) {
  // Removing one after the thread's executor has gone removes nothing.
  if (!t_delegate && !source) return true;
  CHECK(t_delegate) << "a wait source needs a task executor on its thread";
  return t_delegate->SetWaitSource(source);
}

// static
scoped_refptr<internal::DescriptorWatchSet> RunLoop::DescriptorWatchSetForCurrentThread(
    const SequencedTaskRunner& runner) {
  return t_delegate ? t_delegate->DescriptorWatchSetFor(runner) : nullptr;
}

}  // namespace base
