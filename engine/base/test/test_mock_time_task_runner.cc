/*
 * Runs posted tasks in due order on a clock that moves only when driven. Posting stores a task
 * with its absolute due time and a sequence number; the run and fast-forward calls take the
 * earliest one, set the clock to its due time and run it. One lock guards queue and clock but is
 * released while a task runs, so that the task can post or read the time.
 */
#include "engine/base/test/test_mock_time_task_runner.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"

namespace base {

TestMockTimeTaskRunner::TestMockTimeTaskRunner()
    : thread_id_(std::this_thread::get_id()), now_(TimeTicks() + TimeDelta::FromSeconds(1)) {}

TestMockTimeTaskRunner::~TestMockTimeTaskRunner() = default;

bool TestMockTimeTaskRunner::PostDelayedTask(OnceClosure task, TimeDelta delay) {
  std::lock_guard<std::mutex> hold(lock_);
  // An infinite delay becomes a due time that is never reached; a negative delay counts as zero.
  const TimeTicks due = delay.is_max() ? TimeTicks::Max() : now_ + std::max(delay, TimeDelta());
  pending_.push_back({due, next_sequence_++, std::move(task)});
  return true;
}

bool TestMockTimeTaskRunner::PostNonNestableDelayedTask(OnceClosure task, TimeDelta delay) {
  return PostDelayedTask(std::move(task), delay);
}

bool TestMockTimeTaskRunner::RunsTasksInCurrentSequence() const { return std::this_thread::get_id() == thread_id_; }

TimeTicks TestMockTimeTaskRunner::NowTicks() const {
  std::lock_guard<std::mutex> hold(lock_);
  return now_;
}

bool TestMockTimeTaskRunner::RunNextTaskDueBy(TimeTicks limit) {
  OnceClosure task;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto next = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
      return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    if (next == pending_.end() || next->due > limit || next->due.is_max()) return false;
    // Another thread may have posted a task that is overdue by now; the clock must not step back
    // for it.
    now_ = std::max(now_, next->due);
    task = std::move(next->task);
    pending_.erase(next);
  }
  // Outside the lock: the task may post more.
  std::move(task).Run();
  return true;
}

void TestMockTimeTaskRunner::RunUntilIdle() {
  CHECK(RunsTasksInCurrentSequence()) << "a mock-time runner is driven from the thread that made it";
  while (RunNextTaskDueBy(NowTicks())) {
  }
}

void TestMockTimeTaskRunner::FastForwardBy(TimeDelta delta) {
  CHECK(RunsTasksInCurrentSequence()) << "a mock-time runner is driven from the thread that made it";
  const TimeTicks end = NowTicks() + std::max(delta, TimeDelta());
  while (RunNextTaskDueBy(end)) {
  }
  std::lock_guard<std::mutex> hold(lock_);
  // Covers the stretch after the last task: from 0 by 50 ms with a task at 30, the clock stands at
  // 30 here and moves to 50.
  now_ = std::max(now_, end);
}

void TestMockTimeTaskRunner::FastForwardUntilNoTasksRemain() {
  // Tasks run here may post more, so the count is asked again each round; a task that always
  // reposts itself keeps this going forever.
  while (GetPendingTaskCount() > 0) {
    const TimeDelta delay = NextPendingTaskDelay();
    CHECK(!delay.is_max()) << "a task that is never due keeps the runner from running dry";
    FastForwardBy(delay);
  }
}

size_t TestMockTimeTaskRunner::GetPendingTaskCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return pending_.size();
}

TimeDelta TestMockTimeTaskRunner::NextPendingTaskDelay() const {
  std::lock_guard<std::mutex> hold(lock_);
  TimeDelta next = TimeDelta::Max();
  for (const PendingTask& pending : pending_) {
    if (!pending.due.is_max()) next = std::min(next, pending.due - now_);
  }
  return next;
}

}  // namespace base
