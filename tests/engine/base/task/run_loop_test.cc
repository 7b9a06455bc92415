/*
 * Drives the task loop of a single-thread executor: posting, delays, nesting, quitting, observers
 * and teardown. Tests post closures to the executor's runner, spin a RunLoop on the same thread
 * and compare the log or counters the tasks wrote. Queued tasks belong to the executor and not to
 * a loop, so what one RunLoop leaves behind the next one runs. Other threads only post or quit;
 * the tasks themselves run on the thread that spins the loop.
 */
#include "engine/base/task/run_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_observer.h"

namespace {

using ::testing::ElementsAre;

// The main thread's executor and a log that tasks write to.
class RunLoopTest : public ::testing::Test {
 public:
  // The closure keeps a raw pointer to log_ and its own copy of the text, so it may be queued for
  // as long as the fixture's executor lives.
  base::OnceClosure Log(std::string text) {
    return base::BindOnce([](std::vector<std::string>* log, const std::string& text) { log->push_back(text); }, &log_,
                          std::move(text));
  }

  base::SingleThreadTaskExecutor executor_;
  // Initialized from executor_, so it must stay declared after it. Members are destroyed in
  // reverse order, so log_ goes before the executor; tasks still queued then are dropped without
  // running and never touch it.
  scoped_refptr<base::SingleThreadTaskRunner> runner_ = executor_.task_runner();
  std::vector<std::string> log_;
};

TEST_F(RunLoopTest, ExecutorIsTheThreadsDefaultRunner) {
  ASSERT_TRUE(base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet());
  EXPECT_EQ(base::SingleThreadTaskRunner::CurrentDefaultHandle::Get(), runner_);
  EXPECT_EQ(base::SequencedTaskRunner::CurrentDefaultHandle::Get(), runner_);
  EXPECT_TRUE(runner_->BelongsToCurrentThread());
  bool on_other_thread = true;
  std::thread([&] { on_other_thread = runner_->RunsTasksInCurrentSequence(); }).join();
  EXPECT_FALSE(on_other_thread);
}

TEST_F(RunLoopTest, DelayedTasksRunByDueTimeTiesInPostingOrder) {
  base::RunLoop run_loop;
  runner_->PostDelayedTask(Log("30ms"), base::TimeDelta::FromMilliseconds(30));
  // Equal delays posted one after another must run in posting order, from #0 to #4.
  for (int i = 0; i < 5; ++i)
    runner_->PostDelayedTask(Log("10ms #" + std::to_string(i)), base::TimeDelta::FromMilliseconds(10));
  runner_->PostTask(Log("now #0"));
  // A negative delay counts as no delay and gains no priority: the task runs between the two
  // immediate ones, where it was posted.
  runner_->PostDelayedTask(Log("negative"), base::TimeDelta::FromMilliseconds(-5));
  runner_->PostTask(Log("now #1"));
  // Due after the other tasks, so the loop has run them all by the time it quits.
  runner_->PostDelayedTask(run_loop.QuitClosure(), base::TimeDelta::FromMilliseconds(40));
  run_loop.Run();
  EXPECT_THAT(
      log_, ElementsAre("now #0", "negative", "now #1", "10ms #0", "10ms #1", "10ms #2", "10ms #3", "10ms #4", "30ms"));
}

TEST_F(RunLoopTest, NestedRunUntilIdleRunsQueuedTasksAndNonNestableOnesWaitForTheOuterLoop) {
  runner_->PostTask(base::BindOnce(
      [](RunLoopTest* test) {
        test->log_.push_back("outer start");
        // Posted before both nestable tasks, yet logged last: it may only run once the outer task
        // has returned to the outer loop.
        test->runner_->PostNonNestableTask(test->Log("non-nestable"));
        test->runner_->PostTask(test->Log("nestable #0"));
        test->runner_->PostTask(base::BindOnce(
            [](RunLoopTest* test) {
              test->log_.push_back("nestable #1");
              test->runner_->PostTask(test->Log("posted by nested"));
            },
            test));
        // The loop type is what lets tasks run inside a task. RunUntilIdle also picks up work
        // posted meanwhile, so "posted by nested" is logged before this call returns.
        base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
        test->log_.push_back("outer end");
      },
      this));
  runner_->PostTask(Log("queued after outer"));
  base::RunLoop().RunUntilIdle();
  // The nested loop runs what was queued before it too; only the non-nestable task is held back.
  EXPECT_THAT(log_, ElementsAre("outer start", "queued after outer", "nestable #0", "nestable #1", "posted by nested",
                                "outer end", "non-nestable"));
}

TEST_F(RunLoopTest, NestedDefaultLoopRunsNoTasks) {
  runner_->PostTask(base::BindOnce(
      [](RunLoopTest* test) {
        test->runner_->PostTask(test->Log("queued"));
        // Without kNestableTasksAllowed the nested loop returns although a task is waiting; the
        // outer loop runs that task afterwards.
        base::RunLoop().RunUntilIdle();
        test->log_.push_back("nested returned");
      },
      this));
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(log_, ElementsAre("nested returned", "queued"));
}

TEST_F(RunLoopTest, QuitFromAnotherThreadWakesTheWaitingLoop) {
  // The quitting thread starts from a task, so the loop is already running (and soon waiting) when it quits.
  for (bool when_idle : {false, true}) {
    SCOPED_TRACE(when_idle ? "QuitWhenIdleClosure" : "QuitClosure");
    base::RunLoop run_loop;
    std::thread quitter;
    // Leaves the loop with nothing due for an hour, so only the quit can end the wait in
    // reasonable time. It also shows that a task not yet due does not keep QuitWhenIdleClosure
    // from quitting.
    runner_->PostDelayedTask(Log("far future"), base::TimeDelta::FromHours(1));
    // The task assigns the thread object on the loop's own thread and finishes before Run returns,
    // so quitter can be joined afterwards even if the new thread quits at once.
    runner_->PostTask(base::BindOnce(
        [](std::thread* quitter, base::RepeatingClosure quit) { *quitter = std::thread([quit] { quit.Run(); }); },
        &quitter, when_idle ? run_loop.QuitWhenIdleClosure() : run_loop.QuitClosure()));
    run_loop.Run();
    quitter.join();
    EXPECT_TRUE(run_loop.AnyQuitCalled());
    EXPECT_TRUE(log_.empty());  // the delayed task was not due, and the loop did not wait for it
  }
}

TEST_F(RunLoopTest, QuitStopsAfterTheCurrentTaskAndQuitBeforeRunReturnsAtOnce) {
  base::RunLoop run_loop;
  runner_->PostTask(Log("first"));
  // The quit is itself a task, so it takes effect in queue order: "first" has run, and "left for
  // later" stays queued until the RunUntilIdle at the end.
  runner_->PostTask(run_loop.QuitClosure());
  runner_->PostTask(Log("left for later"));
  run_loop.Run();
  EXPECT_THAT(log_, ElementsAre("first"));

  base::RunLoop quit_early;
  // The quit is remembered until Run, which then returns without touching the task still in the
  // queue.
  quit_early.Quit();
  quit_early.Run();
  EXPECT_THAT(log_, ElementsAre("first"));
  base::RunLoop().RunUntilIdle();
  EXPECT_THAT(log_, ElementsAre("first", "left for later"));
}

TEST_F(RunLoopTest, QuitClosureOutlivesItsLoop) {
  base::RepeatingClosure quit;
  {
    base::RunLoop run_loop;
    quit = run_loop.QuitClosure();
  }
  // The loop is gone by now. The closure must not reach into it, and the test passes if the call
  // simply returns.
  quit.Run();
}

TEST_F(RunLoopTest, TaskBoundToAnInvalidatedWeakPointerDoesNotRun) {
  struct Target {
    void Hit() { ++hits; }
    int hits = 0;
    // Declared last, so it is destroyed first and the weak pointers are invalid before the other
    // members go.
    base::WeakPtrFactory<Target> weak_factory{this};
  };
  auto destroyed = std::make_unique<Target>();
  Target invalidated;
  // Two ways to lose the target: here the object is deleted before the loop runs, while the next
  // task's target stays alive but has its weak pointers invalidated.
  runner_->PostTask(base::BindOnce(&Target::Hit, destroyed->weak_factory.GetWeakPtr()));
  runner_->PostTask(base::BindOnce(&Target::Hit, invalidated.weak_factory.GetWeakPtr()));
  destroyed.reset();
  invalidated.weak_factory.InvalidateWeakPtrs();
  runner_->PostTask(base::BindOnce(&Target::Hit, invalidated.weak_factory.GetWeakPtr()));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(invalidated.hits, 1);  // only the task posted after the invalidation
}

constexpr int kThreads = 8;
constexpr int kTasksPerThread = 5000;

TEST_F(RunLoopTest, PostingFromManyThreadsAtOnceLosesNothing) {
  // One vector per posting thread. Tasks fill the vectors and total on the loop's thread only, so
  // neither needs a lock.
  std::vector<std::vector<int>> seen(kThreads);
  int total = 0;
  base::RunLoop run_loop;
  base::RepeatingClosure quit = run_loop.QuitClosure();
  // Holds the posters back until all of them exist, so that their posts overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kTasksPerThread; ++i) {
        EXPECT_TRUE(runner_->PostTask(base::BindOnce(
            [](std::vector<int>* seen, int* total, base::RepeatingClosure* quit, int i) {
              seen->push_back(i);
              // The last of the 8 * 5000 = 40000 tasks quits the loop. A lost task would leave Run
              // waiting rather than fail an expectation.
              if (++*total == kThreads * kTasksPerThread) quit->Run();
            },
            &seen[t], &total, &quit, i)));
      }
    });
  }
  go = true;
  run_loop.Run();
  // The final task can run before its poster has returned from PostTask, so the threads are joined
  // before the locals they refer to go away.
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(total, kThreads * kTasksPerThread);
  for (const std::vector<int>& from_one_thread : seen) {
    ASSERT_EQ(from_one_thread.size(), size_t{kTasksPerThread});
    for (int i = 0; i < kTasksPerThread; ++i) ASSERT_EQ(from_one_thread[i], i) << "one poster's tasks reordered";
  }
}

// Counts notifications and can unregister itself from inside one, which changes the set of
// observers while it is being notified.
class CountingObserver : public base::TaskObserver {
 public:
  explicit CountingObserver(bool remove_self_after_first = false) : remove_self_(remove_self_after_first) {}
  void WillProcessTask() override { ++will; }
  void DidProcessTask() override {
    ++did;
    if (remove_self_) base::CurrentThread::RemoveTaskObserver(this);
  }
  int will = 0;
  int did = 0;

 private:
  bool remove_self_;
};

TEST_F(RunLoopTest, ObserversSeeEachTaskOnceAndMayRemoveThemselvesWhenNotified) {
  CountingObserver steady;
  CountingObserver leaving(/*remove_self_after_first=*/true);
  // Registered ahead of steady, so if its removal upset the walk over the observers, steady could
  // miss a notification and its counts would fall short of 3.
  base::CurrentThread::AddTaskObserver(&leaving);
  base::CurrentThread::AddTaskObserver(&steady);
  for (int i = 0; i < 3; ++i) runner_->PostTask(Log("task"));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(steady.will, 3);
  EXPECT_EQ(steady.did, 3);
  EXPECT_EQ(leaving.will, 1);
  EXPECT_EQ(leaving.did, 1);
  // Observers are registered by raw pointer and this one is a local, so it must be removed before
  // it goes out of scope.
  base::CurrentThread::RemoveTaskObserver(&steady);
  runner_->PostTask(Log("unobserved"));
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(steady.did, 3);
}

TEST(SingleThreadTaskExecutorTest, DestructionDropsQueuedTasksAndLaterPostsFail) {
  auto executor = std::make_unique<base::SingleThreadTaskExecutor>();
  scoped_refptr<base::SingleThreadTaskRunner> runner = executor->task_runner();
  // The task becomes the sole owner of this value, so the expired weak pointer proves that the
  // queued closure was destroyed and not merely left unrun.
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  bool ran = false;
  runner->PostTask(base::BindOnce([](std::shared_ptr<int>, bool* ran) { *ran = true; }, std::move(alive), &ran));
  runner->PostDelayedTask(base::BindOnce([](bool* ran) { *ran = true; }, &ran), base::TimeDelta::FromHours(1));
  executor.reset();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(base::SingleThreadTaskRunner::CurrentDefaultHandle::IsSet());
  // The runner outlives its executor through this reference; posting to it stays possible but
  // reports failure.
  EXPECT_FALSE(runner->PostTask(base::BindOnce([](bool* ran) { *ran = true; }, &ran)));
}

}  // namespace
