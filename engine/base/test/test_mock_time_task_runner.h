#pragma once

// A task runner on a mock clock, for tests of code that posts delayed tasks: time moves only when the test
// says so, and every task that becomes due on the way runs in order (due time, then posting order), with the
// clock standing at its due time while it runs.
//
//   auto runner = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
//   base::SingleThreadTaskRunner::CurrentDefaultHandle handle(runner);  // code under test posts here
//   StartTimer();                                                       // posts a task due in 50 ms
//   runner->FastForwardBy(base::TimeDelta::FromMilliseconds(49));       // nothing yet
//   runner->FastForwardBy(base::TimeDelta::FromMilliseconds(1));        // runs now, at 50 ms
//
// Posting is safe from any thread; the tasks run on the thread that drives the runner. Nested run loops are
// not simulated, so non-nestable tasks behave as the others.

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/tick_clock.h"
#include "engine/base/time.h"

namespace base {

class TestMockTimeTaskRunner : public SingleThreadTaskRunner {
 public:
  // The mock clock starts at an arbitrary, non-null tick count.
  TestMockTimeTaskRunner();

  // SingleThreadTaskRunner:
  bool PostDelayedTask(OnceClosure task, TimeDelta delay) override;
  bool PostNonNestableDelayedTask(OnceClosure task, TimeDelta delay) override;
  bool RunsTasksInCurrentSequence() const override;

  TimeTicks NowTicks() const;
  // A clock that reads this runner's time; valid while the runner lives.
  const TickClock* GetMockTickClock() const { return &clock_; }

  // Runs the tasks due now, including those they post with no delay.
  void RunUntilIdle();
  // Advances the clock by `delta` (not below zero), running every task due on the way.
  void FastForwardBy(TimeDelta delta);
  // Advances the clock until no task is pending; CHECKs when a task is due only at the end of time.
  void FastForwardUntilNoTasksRemain();

  size_t GetPendingTaskCount() const;
  // The delay until the next pending task; TimeDelta::Max() when none is pending.
  TimeDelta NextPendingTaskDelay() const;

 private:
  class MockClock : public TickClock {
   public:
    explicit MockClock(const TestMockTimeTaskRunner* runner) : runner_(runner) {}
    TimeTicks NowTicks() const override { return runner_->NowTicks(); }

   private:
    const TestMockTimeTaskRunner* runner_;
  };

  struct PendingTask {
    TimeTicks due;
    uint64_t sequence;
    OnceClosure task;
  };

  ~TestMockTimeTaskRunner() override;

  // Runs the next task due by `limit`; false when there is none.
  bool RunNextTaskDueBy(TimeTicks limit);

  const std::thread::id thread_id_;
  const MockClock clock_{this};
  mutable std::mutex lock_;
  TimeTicks now_;                     // guarded by lock_
  uint64_t next_sequence_ = 0;        // guarded by lock_
  std::vector<PendingTask> pending_;  // guarded by lock_, unordered
};

}  // namespace base
