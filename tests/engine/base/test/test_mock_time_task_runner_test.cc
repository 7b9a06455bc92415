/*
 * Drives a task runner whose clock moves only when the test tells it to, so delays of any length
 * are checked without sleeping. Tasks made by Record log their name and the mock time at which
 * they ran, and the tests compare that log after each step forward. It all happens on one thread,
 * and the clock carries on from one step to the next, so expected times count from the start of
 * the test.
 */
#include "engine/base/test/test_mock_time_task_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/cancelable_callback.h"

namespace base {
namespace {

TimeDelta Ms(int64_t ms) { return TimeDelta::FromMilliseconds(ms); }

class TestMockTimeTaskRunnerTest : public testing::Test {
 public:
  // Records the task's name and the mock time since the test began.
  OnceClosure Record(std::string name) {
    return BindOnce(
        [](TestMockTimeTaskRunnerTest* test, std::string name) {
          // The clock is read when the task runs, not when Record is called, so the suffix shows
          // the time the runner set for this task.
          test->log_.push_back(name + "@" +
                               std::to_string((test->runner_->NowTicks() - test->start_).InMilliseconds()));
        },
        Unretained(this), std::move(name));
  }

  scoped_refptr<TestMockTimeTaskRunner> runner_ = MakeRefCounted<TestMockTimeTaskRunner>();
  // Must stay declared after runner_, because members are initialized in declaration order and
  // this one reads its clock.
  const TimeTicks start_ = runner_->NowTicks();
  std::vector<std::string> log_;
};

TEST_F(TestMockTimeTaskRunnerTest, RunsDueTasksInDueThenPostingOrderWithTheClockAtTheirDueTime) {
  runner_->PostDelayedTask(Record("c"), Ms(30));
  runner_->PostDelayedTask(Record("a"), Ms(10));
  runner_->PostDelayedTask(Record("b"), Ms(10));
  runner_->PostDelayedTask(Record("never"), TimeDelta::Max());
  // A negative delay counts as due at once: it is logged at 0, not at -5.
  runner_->PostDelayedTask(Record("negative"), Ms(-5));
  runner_->PostDelayedTask(BindOnce(
                               [](TestMockTimeTaskRunnerTest* test) {
                                 // Due at 20 like its poster, so it still runs within the same
                                 // step. The next one is due at 20 + 5 = 25, just beyond the step
                                 // to 24.
                                 test->runner_->PostTask(test->Record("posted by d"));
                                 test->runner_->PostDelayedTask(test->Record("e"), Ms(5));
                               },
                               Unretained(this)),
                           Ms(20));

  runner_->RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>{"negative@0"}) << "RunUntilIdle does not move the clock";
  runner_->FastForwardBy(Ms(24));
  EXPECT_EQ(log_, (std::vector<std::string>{"negative@0", "a@10", "b@10", "posted by d@20"}));
  // The clock goes to the end of the step, not merely to the last task run at 20, so the task due
  // at 25 is 1 ms away.
  EXPECT_EQ(runner_->NowTicks() - start_, Ms(24));
  EXPECT_EQ(runner_->NextPendingTaskDelay(), Ms(1));
  runner_->FastForwardBy(Ms(1));
  EXPECT_EQ(log_.back(), "e@25") << "a task posted with a delay counts from the time it was posted";
  runner_->FastForwardBy(Ms(1000));
  EXPECT_EQ(log_.back(), "c@30");
  EXPECT_EQ(runner_->GetPendingTaskCount(), 1u) << "a task due at the end of time stays pending";
  EXPECT_EQ(runner_->NextPendingTaskDelay(), TimeDelta::Max());
}

// The shape of a watchdog: a report schedules a notice 50 ms later unless one is pending; an answer cancels it.
TEST_F(TestMockTimeTaskRunnerTest, CancelledTasksDoNothingWhenTheyComeDue) {
  CancelableOnceClosure notice;
  const auto report = [&] {
    // A closure that was never set counts as cancelled too, which lets the first report through.
    if (!notice.IsCancelled()) return;
    notice.Reset(Record("notice"));
    runner_->PostDelayedTask(notice.callback(), Ms(50));
  };
  report();
  runner_->FastForwardBy(Ms(40));
  notice.Cancel();
  // The cancelled task stays queued until its due time, so this moves the clock to 50 although
  // nothing is logged.
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_TRUE(log_.empty());

  report();
  runner_->FastForwardBy(Ms(30));
  // Comes at 80 while the notice due at 50 + 50 = 100 is pending, so it is ignored; restarting the
  // wait would have given 130.
  report();
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(log_, std::vector<std::string>{"notice@100"}) << "one notice, 50 ms after the first report";
}

}  // namespace
}  // namespace base
