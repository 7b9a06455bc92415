/*
 * Plays scripted input and answers against the hang monitor on a mock clock and compares its
 * notices, with their times, to an expected list. The parameterised test turns step strings into
 * monitor calls and clock moves, then runs whatever is still pending. A separate test covers a
 * monitor destroyed while waiting and one made with a shorter delay. No real time passes, so the
 * limits can be tested to the millisecond.
 */
#include "engine/content/browser/input_hang_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/test/test_mock_time_task_runner.h"

namespace content {
namespace {

using base::TimeDelta;

// Steps of a renderer's life: "send" and "answer" input, "wait N" milliseconds on the mock clock. The monitor's
// notices are written with the time they came at.
struct Case {
  const char* name;
  std::vector<std::string> steps;
  // Times count from the start of the case; an empty list means that the monitor must stay silent.
  std::vector<std::string> notices;
};

class InputHangMonitorTest : public testing::TestWithParam<Case> {
 protected:
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  // Makes the mock runner the thread's default before a monitor exists, so that the monitor's
  // delayed tasks follow the mock clock.
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
};

TEST_P(InputHangMonitorTest, NoticesOnlyAHangAndTheAnswerAfterIt) {
  const base::TimeTicks start = runner_->NowTicks();
  // Declared before the monitor, whose callback holds a plain pointer to it, so the list is
  // destroyed after the monitor.
  std::vector<std::string> notices;
  InputHangMonitor monitor(base::BindRepeating(
      [](const base::TestMockTimeTaskRunner* runner, base::TimeTicks start, std::vector<std::string>* notices,
         bool unresponsive) {
        notices->push_back(std::string(unresponsive ? "unresponsive" : "responsive") + " at " +
                           std::to_string((runner->NowTicks() - start).InMilliseconds()));
      },
      runner_.get(), start, &notices));
  for (const std::string& step : GetParam().steps) {
    if (step == "send") {
      monitor.InputSent();
    } else if (step == "answer") {
      monitor.InputAnswered();
    } else {
      // Skips the five characters of "wait ", so "wait 29999" moves the clock by 29999 ms.
      runner_->FastForwardBy(TimeDelta::FromMilliseconds(std::stoi(step.substr(5))));
    }
  }
  // Lets a watch that is still running expire. That is how {"send"} alone gets its notice at
  // 30000, and how a watch left behind after an answer in time would be caught.
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(notices, GetParam().notices);
}

// The hang delay is 30 s.
const Case kCases[] = {
    {"AnsweredInTime", {"send", "wait 29999", "answer"}, {}},
    {"AnsweredLate", {"send", "wait 30000", "wait 5000", "answer"}, {"unresponsive at 30000", "responsive at 35000"}},
    {"NeverAnswered", {"send"}, {"unresponsive at 30000"}},
    // A later key neither restarts the watch nor makes a second notice.
    {"TwoKeysOneHang",
     {"send", "wait 10000", "send", "wait 40000", "answer", "answer"},
     {"unresponsive at 30000", "responsive at 50000"}},
    // After an answer the watch starts over for the key still unanswered.
    {"TheWatchStartsOverForTheNextKey",
     {"send", "wait 10000", "send", "wait 10000", "answer"},
     {"unresponsive at 50000"}},
    {"AHangAfterResponsiveAgain",
     {"send", "wait 30000", "answer", "wait 1000", "send", "wait 30000", "answer"},
     {"unresponsive at 30000", "responsive at 30000", "unresponsive at 61000", "responsive at 61000"}},
};

// The deadlines follow from the steps. In TheWatchStartsOverForTheNextKey the answer comes at
// 10000 + 10000 = 20000, so the second key's hang is due at 20000 + 30000 = 50000, not at 40000.
// In AHangAfterResponsiveAgain the second send comes at 31000, which gives 61000. In
// TwoKeysOneHang the first answer brings the responsive notice and the second adds none.
INSTANTIATE_TEST_SUITE_P(Steps, InputHangMonitorTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(InputHangMonitorDelayTest, AMonitorGoneOrMadeWithAnotherDelay) {
  auto runner = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle(runner);
  int notices = 0;
  auto count = base::BindRepeating([](int* notices, bool) { ++*notices; }, &notices);
  {
    // The inner scope destroys the monitor with its watch still pending; running the clock out
    // afterwards shows that the callback is not reached.
    InputHangMonitor gone(count);
    gone.InputSent();
  }
  runner->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(notices, 0) << "a monitor that went tells nothing";

  // The delay is shared by monitors made later, so it is put back right after construction. The
  // send comes after that, which proves that the monitor kept its own 20 ms.
  InputHangMonitor::SetHangDelayForTesting(TimeDelta::FromMilliseconds(20));
  InputHangMonitor short_delay(count);
  InputHangMonitor::SetHangDelayForTesting(InputHangMonitor::kDefaultHangDelay);
  short_delay.InputSent();
  runner->FastForwardBy(TimeDelta::FromMilliseconds(20));
  EXPECT_EQ(notices, 1) << "the delay is the one set when the monitor was made";
  EXPECT_TRUE(short_delay.IsUnresponsive());
}

}  // namespace
}  // namespace content
