#include "engine/base/task/wait_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace {

// A source whose work is a byte in a pipe, or is ready at once while `always_ready` is set; each run reads the
// byte (if any) and calls `on_run` with the nesting depth of its runs.
class PipeSource : public base::WaitSource {
 public:
  PipeSource() { EXPECT_EQ(pipe(ends_), 0); }
  ~PipeSource() override {
    close(ends_[0]);
    close(ends_[1]);
  }

  void MakeReady() { ASSERT_EQ(write(ends_[1], "x", 1), 1); }

  int descriptor() const override { return ends_[0]; }
  int NextTimeoutMs() override { return always_ready ? 0 : -1; }
  void Run() override {
    ++runs;
    ++depth;
    if (!always_ready) {
      char byte;
      EXPECT_EQ(read(ends_[0], &byte, 1), 1);
    }
    if (on_run) on_run(depth);
    --depth;
  }

  bool always_ready = false;
  int runs = 0;
  int depth = 0;
  std::function<void(int)> on_run;

 private:
  int ends_[2];
};

class WaitSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(base::RunLoop::SetWaitSourceForCurrentThread(&source_)); }
  void TearDown() override { base::RunLoop::SetWaitSourceForCurrentThread(nullptr); }

  base::SingleThreadTaskExecutor executor_;
  PipeSource source_;
};

TEST_F(WaitSourceTest, TheLoopRunsTheSourceWhenItsDescriptorBecomesReadableWhileItWaits) {
  base::RunLoop run_loop;
  source_.on_run = [&](int) { run_loop.Quit(); };
  // Written while the loop blocks: only the descriptor can end that wait.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    source_.MakeReady();
  });
  run_loop.Run();
  writer.join();
  EXPECT_EQ(source_.runs, 1);
}

TEST_F(WaitSourceTest, APostFromAnotherThreadEndsTheWaitOnTheDescriptor) {
  base::RunLoop run_loop;
  scoped_refptr<base::SingleThreadTaskRunner> runner = executor_.task_runner();
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    runner->PostTask(run_loop.QuitClosure());
  });
  run_loop.Run();
  poster.join();
  EXPECT_EQ(source_.runs, 0);
}

TEST_F(WaitSourceTest, AnAlwaysReadySourceAndAChainOfTasksTakeTurns) {
  constexpr int kRuns = 1000;
  source_.always_ready = true;
  int tasks = 0;
  base::RunLoop run_loop;
  std::function<void()> post_next = [&] {
    executor_.task_runner()->PostTask(base::BindOnce(
        [](int* count, std::function<void()>* next) {
          ++*count;
          (*next)();
        },
        &tasks, &post_next));
  };
  post_next();
  source_.on_run = [&](int) {
    if (source_.runs == kRuns) run_loop.Quit();
  };
  run_loop.Run();
  // Neither starves the other: one task between two runs.
  EXPECT_GE(tasks, kRuns - 1);
  EXPECT_LE(tasks, kRuns + 1);
  source_.always_ready = false;
  post_next = [] {};
  base::RunLoop().RunUntilIdle();
}

TEST_F(WaitSourceTest, ALoopNestedInTheSourceRunsTasksButNeverTheSourceAgain) {
  source_.MakeReady();
  base::RunLoop run_loop;
  bool nested_task_ran = false;
  int deepest = 0;
  source_.on_run = [&](int depth) {
    deepest = std::max(deepest, depth);
    // Ready again, and a task: the nested loop runs the task only.
    source_.MakeReady();
    executor_.task_runner()->PostTask(base::BindOnce([](bool* ran) { *ran = true; }, &nested_task_ran));
    base::RunLoop(base::RunLoop::Type::kNestableTasksAllowed).RunUntilIdle();
    EXPECT_TRUE(nested_task_ran);
    if (source_.runs == 2) {
      run_loop.Quit();
    }
  };
  run_loop.Run();
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(source_.runs, 2);
}

TEST_F(WaitSourceTest, RunUntilIdleRunsASourceThatIsReadyAndReturnsWithOneThatIsNot) {
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(source_.runs, 0);
  // Ready before the loop runs: only the look before it counts as idle can find it.
  source_.MakeReady();
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(source_.runs, 1);
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(source_.runs, 1);
}

TEST_F(WaitSourceTest, ALoopThatNeverRunsDryStillHearsItsSource) {
  base::RunLoop run_loop;
  int busy_tasks = 0;
  int busy_tasks_when_heard = -1;
  source_.on_run = [&](int) {
    busy_tasks_when_heard = busy_tasks;
    run_loop.Quit();
  };
  source_.MakeReady();
  // Each task posts the next, so the queue is never empty; the chain ends on its own after 10,000 tasks.
  base::RepeatingClosure busy;
  busy = base::BindRepeating([&] {
    if (++busy_tasks < 10'000) executor_.task_runner()->PostTask(busy);
  });
  executor_.task_runner()->PostTask(busy);
  run_loop.Run();
  EXPECT_GE(busy_tasks_when_heard, 0);
  EXPECT_LT(busy_tasks_when_heard, 100) << "the source waited for the queue to run dry";
  busy = base::BindRepeating([] {});
  base::RunLoop().RunUntilIdle();
}

}  // namespace
