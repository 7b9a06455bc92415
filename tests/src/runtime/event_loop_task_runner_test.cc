#include "src/runtime/event_loop_task_runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <uv.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/task_observer.h"
#include "engine/base/time.h"

namespace runtime {
namespace {

using ::testing::ElementsAre;

// A loop of its own per test; at the end every handle of the runner must have been closed and freed.
class EventLoopTaskRunnerTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(uv_loop_init(&loop_), 0);
    runner_ = base::MakeRefCounted<EventLoopTaskRunner>(&loop_);
  }

  void TearDown() override {
    if (runner_) {
      runner_->Shutdown();
      runner_ = nullptr;
    }
    uv_run(&loop_, UV_RUN_NOWAIT);  // frees the closed handles
    EXPECT_EQ(uv_loop_close(&loop_), 0) << "a handle of the runner is still open";
  }

  void RunLoop() { uv_run(&loop_, UV_RUN_DEFAULT); }

  base::OnceClosure Record(const std::string& name) {
    return base::BindOnce([](std::vector<std::string>* log, std::string name) { log->push_back(name); },
                          base::Unretained(&log_), name);
  }

  uv_loop_t loop_;
  scoped_refptr<EventLoopTaskRunner> runner_;
  std::vector<std::string> log_;
};

TEST_F(EventLoopTaskRunnerTest, ZeroDelayRunsFromTheLoopNeverInsideThePost) {
  EXPECT_TRUE(runner_->PostTask(Record("zero")));
  EXPECT_TRUE(runner_->PostDelayedTask(Record("negative"), base::TimeDelta::FromMilliseconds(-5)));
  EXPECT_TRUE(log_.empty());
  RunLoop();
  EXPECT_THAT(log_, ElementsAre("zero", "negative"));
}

// Delays are truncated to whole milliseconds: 1,999 us is 1 ms, so a task posted later with exactly 1 ms
// runs after it (same due time, posting order), while one of 2,000 us posted earlier runs after both.
TEST_F(EventLoopTaskRunnerTest, DelaysTruncateToMillisecondsAndTiesRunInPostingOrder) {
  runner_->PostDelayedTask(Record("2000us"), base::TimeDelta::FromMicroseconds(2000));
  runner_->PostDelayedTask(Record("1999us"), base::TimeDelta::FromMicroseconds(1999));
  runner_->PostDelayedTask(Record("1000us"), base::TimeDelta::FromMicroseconds(1000));
  runner_->PostDelayedTask(Record("999us"), base::TimeDelta::FromMicroseconds(999));
  runner_->PostTask(Record("zero-a"));
  runner_->PostTask(Record("zero-b"));
  RunLoop();
  EXPECT_THAT(log_, ElementsAre("999us", "zero-a", "zero-b", "1999us", "1000us", "2000us"));
}

TEST_F(EventLoopTaskRunnerTest, TaskPostedByARunningTaskRunsLater) {
  runner_->PostTask(base::BindOnce(
      [](EventLoopTaskRunnerTest* test) {
        test->log_.push_back("outer");
        test->runner_->PostTask(test->Record("posted-inside"));
        test->log_.push_back("outer-end");
      },
      base::Unretained(this)));
  runner_->PostTask(Record("second"));
  RunLoop();
  EXPECT_THAT(log_, ElementsAre("outer", "outer-end", "second", "posted-inside"));
}

// Sets a flag when destroyed, so a test sees that a dropped task's bound state went away.
struct DestructionFlag {
  explicit DestructionFlag(bool* destroyed) : destroyed(destroyed) {}
  DestructionFlag(DestructionFlag&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
  ~DestructionFlag() {
    if (destroyed) *destroyed = true;
  }
  bool* destroyed;
};

TEST_F(EventLoopTaskRunnerTest, ReleasingTheLastReferenceDropsPendingTasksUnrun) {
  bool destroyed = false;
  bool ran = false;
  runner_->PostDelayedTask(
      base::BindOnce([](bool* ran, DestructionFlag) { *ran = true; }, &ran, DestructionFlag(&destroyed)),
      base::TimeDelta::FromMilliseconds(1));
  runner_->PostTask(Record("never"));
  runner_->PostDelayedTask(Record("never-either"), base::TimeDelta::Max());
  runner_ = nullptr;  // the destructor shuts down
  EXPECT_TRUE(destroyed);
  RunLoop();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(log_.empty());
}

TEST_F(EventLoopTaskRunnerTest, PostsAfterShutdownAreRefused) {
  runner_->Shutdown();
  EXPECT_FALSE(runner_->PostTask(Record("late")));
  bool refused_elsewhere = true;
  std::thread([&] { refused_elsewhere = !runner_->PostTask(Record("late-from-thread")); }).join();
  EXPECT_TRUE(refused_elsewhere);
  RunLoop();
  EXPECT_TRUE(log_.empty());
}

TEST_F(EventLoopTaskRunnerTest, NeverDueTaskDoesNotKeepTheLoopAlive) {
  runner_->PostDelayedTask(Record("max"), base::TimeDelta::Max());
  runner_->PostTask(Record("zero"));
  RunLoop();  // returns although the never-due task is still pending
  EXPECT_THAT(log_, ElementsAre("zero"));
}

TEST_F(EventLoopTaskRunnerTest, KeepAliveHoldsTheLoopUntilReleasedFromAnotherThread) {
  EventLoopTaskRunner::KeepAlive keep_alive = runner_->KeepLoopAlive();
  ASSERT_TRUE(keep_alive.holds_loop());
  std::thread worker([&, keep_alive = std::move(keep_alive)]() mutable {
    runner_->PostTask(Record("from the worker"));
    // Released only after the post: the loop has something to run once the keep-alive goes.
    keep_alive = EventLoopTaskRunner::KeepAlive();
  });
  RunLoop();  // without the keep-alive the loop would end at once, before the worker's task arrives
  worker.join();
  EXPECT_THAT(log_, ElementsAre("from the worker"));
}

TEST_F(EventLoopTaskRunnerTest, KeepAliveOfTheCurrentThreadIsEmptyWithoutARunnerAndAfterShutdown) {
  EXPECT_TRUE(EventLoopTaskRunner::KeepCurrentLoopAlive().holds_loop());
  std::thread([] { EXPECT_FALSE(EventLoopTaskRunner::KeepCurrentLoopAlive().holds_loop()); }).join();
  EventLoopTaskRunner::KeepAlive held = runner_->KeepLoopAlive();
  runner_->Shutdown();
  EXPECT_FALSE(EventLoopTaskRunner::KeepCurrentLoopAlive().holds_loop());
  EXPECT_FALSE(runner_->KeepLoopAlive().holds_loop());
  // `held` goes after the shutdown: nothing is left to keep, and the loop still closes cleanly.
}

class CountingObserver : public base::TaskObserver {
 public:
  void WillProcessTask() override { ++will; }
  void DidProcessTask() override { ++did; }
  int will = 0;
  int did = 0;
};

// Observers (the microtask runner among them) see the runner's tasks like those of any other runner.
TEST_F(EventLoopTaskRunnerTest, TasksRunBetweenTheThreadsTaskObservers) {
  CountingObserver observer;
  base::CurrentThread::AddTaskObserver(&observer);
  runner_->PostTask(base::BindOnce([](CountingObserver* observer) { EXPECT_EQ(observer->will, 1); }, &observer));
  runner_->PostTask(base::DoNothing());
  RunLoop();
  base::CurrentThread::RemoveTaskObserver(&observer);
  EXPECT_EQ(observer.will, 2);
  EXPECT_EQ(observer.did, 2);
}

TEST_F(EventLoopTaskRunnerTest, PostsFromEightThreadsAllRunOnTheLoopThreadInEachThreadsOrder) {
  constexpr int kThreads = 8;
  constexpr int kTasksPerThread = 2000;
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::vector<std::vector<int>> seen(kThreads);  // touched by the loop thread only
  int wrong_thread = 0;
  int total = 0;

  // Keeps the loop turning until every task has arrived; posts from other threads do not hold it.
  uv_timer_t keep_alive;
  uv_timer_init(&loop_, &keep_alive);
  struct Progress {
    int* total;
    int expected;
  } progress{&total, kThreads * kTasksPerThread};
  keep_alive.data = &progress;
  uv_timer_start(
      &keep_alive,
      [](uv_timer_t* timer) {
        auto* progress = static_cast<Progress*>(timer->data);
        if (*progress->total == progress->expected) uv_close(reinterpret_cast<uv_handle_t*>(timer), nullptr);
      },
      1, 1);

  std::atomic<bool> all_refused_current_sequence = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      if (runner_->RunsTasksInCurrentSequence()) all_refused_current_sequence = false;
      for (int i = 0; i < kTasksPerThread; ++i) {
        runner_->PostTask(base::BindOnce(
            [](std::vector<int>* seen, int* total, int* wrong_thread, std::thread::id loop_thread, int i) {
              if (std::this_thread::get_id() != loop_thread) ++*wrong_thread;
              seen->push_back(i);
              ++*total;
            },
            &seen[t], &total, &wrong_thread, loop_thread, i));
      }
    });
  }
  RunLoop();
  for (std::thread& thread : threads) thread.join();

  EXPECT_TRUE(all_refused_current_sequence);
  EXPECT_TRUE(runner_->RunsTasksInCurrentSequence());
  EXPECT_EQ(total, kThreads * kTasksPerThread);
  EXPECT_EQ(wrong_thread, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kTasksPerThread));
    for (int i = 0; i < kTasksPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

// A run loop inside a task runs the runner's own tasks (not the event loop): posted ones, and ones that
// arrive from another thread while it waits; a non-nestable task waits for the outer loop.
TEST_F(EventLoopTaskRunnerTest, NestedRunLoopRunsTheRunnersTasks) {
  runner_->PostTask(base::BindOnce(
      [](EventLoopTaskRunnerTest* test) {
        test->log_.push_back("outer");
        test->runner_->PostNonNestableTask(test->Record("non-nestable"));
        test->runner_->PostTask(test->Record("nested-1"));
        base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
        test->log_.push_back("after-idle");

        base::RunLoop run_loop(base::RunLoop::Type::kNestableTasksAllowed);
        std::thread other([&] {
          test->runner_->PostDelayedTask(test->Record("from-thread"), base::TimeDelta::FromMilliseconds(2));
          test->runner_->PostDelayedTask(run_loop.QuitClosure(), base::TimeDelta::FromMilliseconds(3));
        });
        run_loop.Run();
        other.join();
        test->log_.push_back("outer-end");
      },
      base::Unretained(this)));
  RunLoop();
  EXPECT_THAT(log_, ElementsAre("outer", "nested-1", "after-idle", "from-thread", "outer-end", "non-nestable"));
}

// Outside the event loop too, a run loop leaves non-nestable tasks to the event loop.
TEST_F(EventLoopTaskRunnerTest, RunLoopOutsideTheEventLoopLeavesNonNestableTasksToIt) {
  runner_->PostNonNestableTask(Record("non-nestable"));
  runner_->PostTask(Record("plain"));
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(log_, ElementsAre("plain"));
  RunLoop();
  EXPECT_THAT(log_, ElementsAre("plain", "non-nestable"));
}

}  // namespace
}  // namespace runtime
