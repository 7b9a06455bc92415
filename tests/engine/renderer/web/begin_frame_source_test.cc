#include "engine/renderer/web/begin_frame_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace web {
namespace {

class BeginFrameSourceTest : public ::testing::Test {
 protected:
  // Runs the loop until `count` frames began, or two intervals passed after the last one.
  void RunFrames(size_t count) {
    while (frames_.size() < count) {
      base::RunLoop run_loop;
      quit_ = run_loop.QuitClosure();
      base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(run_loop.QuitClosure(),
                                                                                 BeginFrameSource::kInterval * 2);
      const size_t before = frames_.size();
      run_loop.Run();
      if (frames_.size() == before) return;
    }
  }

  base::SingleThreadTaskExecutor executor_;
  std::vector<base::TimeTicks> frames_;
  base::RepeatingClosure quit_;
  // Each frame asks for the next while `again` frames are left.
  int again_ = 0;
  BeginFrameSource source_{base::BindRepeating(
      [](BeginFrameSourceTest* test, base::TimeTicks time) {
        test->frames_.push_back(time);
        if (test->again_-- > 0) test->source_.RequestAnimationFrame();
        if (test->quit_) test->quit_.Run();
      },
      base::Unretained(this))};
};

TEST_F(BeginFrameSourceTest, AVisibleSourceBeginsOneFramePerRequestOnItsGrid) {
  const base::TimeTicks start = base::TimeTicks::Now();
  again_ = 2;
  source_.RequestAnimationFrame();
  source_.RequestAnimationFrame();
  RunFrames(4);
  // Two requests before a frame are one frame; each frame's own request is the next frame, at a later point.
  ASSERT_EQ(frames_.size(), 3u);
  EXPECT_LT(frames_[0], frames_[1]);
  EXPECT_LT(frames_[1], frames_[2]);
  EXPECT_LE(frames_.back(), base::TimeTicks::Now());
  EXPECT_GE(frames_.front() + BeginFrameSource::kInterval, start);
  EXPECT_FALSE(source_.needs_begin_frame());
}

TEST_F(BeginFrameSourceTest, AHiddenSourceWaitsUntilItShows) {
  source_.RequestAnimationFrame();
  source_.SetVisible(false);
  RunFrames(1);
  EXPECT_TRUE(frames_.empty());
  EXPECT_TRUE(source_.needs_begin_frame());
  source_.SetVisible(true);
  RunFrames(1);
  EXPECT_EQ(frames_.size(), 1u);
}

TEST_F(BeginFrameSourceTest, ADriverFromOutsideIssuesEveryFrameAtItsTime) {
  source_.SetExternallyDriven(true);
  const base::TimeTicks given = base::TimeTicks::Now() + base::TimeDelta::FromMilliseconds(3);
  // Nothing waits for a frame: the driver's frame begins none.
  source_.IssueBeginFrame(given);
  EXPECT_TRUE(frames_.empty());
  source_.RequestAnimationFrame();
  RunFrames(1);
  EXPECT_TRUE(frames_.empty()) << "the source's own clock began a frame";
  source_.IssueBeginFrame(given);
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_EQ(frames_[0], given);
  // Handing the pacing back lets a waiting request begin on the source's clock.
  source_.RequestAnimationFrame();
  source_.SetExternallyDriven(false);
  RunFrames(2);
  EXPECT_EQ(frames_.size(), 2u);
}

}  // namespace
}  // namespace web
