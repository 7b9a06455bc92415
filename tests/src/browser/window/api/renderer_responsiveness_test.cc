/*
 * Checks when unresponsive and responsive reports reach the delegate, on a mock clock so that the
 * delays pass without real waiting. A silent renderer is reported after 50 ms and a held-up close
 * after 5000 ms; while one report is pending, further requests leave it alone, and an answer or a
 * cancel drops it.
 */
#include "src/browser/window/api/renderer_responsiveness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/test/test_mock_time_task_runner.h"

namespace api {
namespace {

using base::TimeDelta;

// What the window would emit, with the mock clock's time since the start of the test.
class Recorder : public RendererResponsiveness::Delegate {
 public:
  explicit Recorder(const base::TestMockTimeTaskRunner* runner) : runner_(runner), start_(runner->NowTicks()) {}

  void OnUnresponsive() override { Record("unresponsive"); }
  void OnResponsive() override { Record("responsive"); }

  std::vector<std::string> reports;

 private:
  void Record(const char* what) {
    reports.push_back(std::string(what) + " at " + std::to_string((runner_->NowTicks() - start_).InMilliseconds()));
  }

  const base::TestMockTimeTaskRunner* runner_;
  const base::TimeTicks start_;
};

class RendererResponsivenessTest : public testing::Test {
 protected:
  // The order matters: the handle and the recorder need the runner when constructed, and
  // responsiveness_, destroyed first, does not outlive its delegate.
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle handle_{runner_};
  Recorder recorder_{runner_.get()};
  RendererResponsiveness responsiveness_{&recorder_};
};

TEST_F(RendererResponsivenessTest, ARendererAnsweringWithinTheGraceIsReportedResponsiveOnly) {
  responsiveness_.OnRendererUnresponsive();
  // One millisecond short of the 50; running on afterwards shows that the pending report is gone,
  // not just late.
  runner_->FastForwardBy(TimeDelta::FromMilliseconds(49));
  responsiveness_.OnRendererResponsive();
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(recorder_.reports, (std::vector<std::string>{"responsive at 49"}));
}

TEST_F(RendererResponsivenessTest, ALaterReportNeitherReplacesNorMovesThePendingOne) {
  responsiveness_.OnRendererUnresponsive();
  runner_->FastForwardBy(TimeDelta::FromMilliseconds(30));
  // If this restarted the delay, the report would come at 80; the close would move it to 5030.
  responsiveness_.OnRendererUnresponsive();
  // A close held up by the page does not push the report back either.
  responsiveness_.OnCloseRequested();
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(recorder_.reports, (std::vector<std::string>{"unresponsive at 50"}));
  EXPECT_FALSE(responsiveness_.IsPending());

  // Once it has fired, the next report is scheduled anew.
  responsiveness_.OnCloseRequested();
  runner_->FastForwardUntilNoTasksRemain();
  // The clock stood at 50 when the close was requested, and 5000 ms more gives 5050.
  EXPECT_EQ(recorder_.reports.back(), "unresponsive at 5050");
}

TEST_F(RendererResponsivenessTest, CancelledOrGoneBeforeTheDelayNothingIsReported) {
  responsiveness_.OnCloseRequested();
  responsiveness_.Cancel();
  {
    // Destroyed with its report still pending, which must not reach the recorder when the clock
    // runs on.
    RendererResponsiveness short_lived(&recorder_);
    short_lived.OnRendererUnresponsive();
  }
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_TRUE(recorder_.reports.empty());
}

}  // namespace
}  // namespace api
