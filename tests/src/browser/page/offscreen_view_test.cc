// The frames of an offscreen page's view: damage collected within one frame interval paints once, with the
// union of what changed; nothing paints while painting is off, and turning it on paints the whole view.

#include "src/browser/page/offscreen_view.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/test/test_mock_time_task_runner.h"

namespace browser {
namespace {

// Drives an OffscreenView on a mock clock and records each frame that its paint callback delivers.
// MakeView gives the view a document source that answers at once with a single paragraph, sizes it
// to 200 by 100, lets the frame from that resize out and drops it, so a test starts with an empty
// frames_ and a frame interval already running. The tests then report damage, move the clock and
// read what arrived in frames_. Time passes only when a test forwards runner_, so the interval's
// end can be checked to the microsecond.
class OffscreenViewTest : public ::testing::Test {
 protected:
  struct Frame {
    gfx::Rect damage;
    uint32_t width;
    uint32_t height;
  };

  std::unique_ptr<OffscreenView> MakeView(int frame_rate) {
    auto view = std::make_unique<OffscreenView>(
        nullptr, /*transparent=*/false, /*painting=*/true, frame_rate,
        base::BindRepeating([](base::OnceCallback<void(std::optional<gfx::DocumentContent>)> reply) {
          gfx::DocumentContent content;
          content.blocks.push_back({gfx::DocumentBlock::Kind::kParagraph, 0, "text"});
          std::move(reply).Run(content);
        }),
        base::BindRepeating(
            [](std::vector<Frame>* frames, const gfx::Rect& damage, const gfx::Bitmap& bitmap) {
              frames->push_back({damage, bitmap.width(), bitmap.height()});
            },
            &frames_),
        runner_->GetMockTickClock());
    view->SetBounds(gfx::Rect(0, 0, 200, 100));
    // Runs what is due now without moving the clock, so the frame from the resize falls on the
    // current instant and the next interval is measured from there.
    runner_->RunUntilIdle();
    frames_.clear();
    return view;
  }

  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  // Built from runner_, so it has to be declared after it; it makes the mock clock's runner the
  // default for tasks posted on this sequence.
  base::SequencedTaskRunner::CurrentDefaultHandle default_handle_{runner_};
  // The paint callback keeps a plain pointer to this vector, so no view may outlive the fixture.
  std::vector<Frame> frames_;
};

TEST_F(OffscreenViewTest, DamageWithinOneFrameIntervalPaintsOnceWithItsUnion) {
  std::unique_ptr<OffscreenView> view = MakeView(10);
  // The resize in MakeView painted a frame just now: the next is due 100 ms later.
  view->Invalidate(gfx::Rect(0, 0, 10, 10));
  view->Invalidate(gfx::Rect(50, 50, 10, 10));
  runner_->FastForwardBy(base::TimeDelta::FromMilliseconds(99));
  EXPECT_TRUE(frames_.empty());
  runner_->FastForwardBy(base::TimeDelta::FromMilliseconds(1));
  ASSERT_EQ(frames_.size(), 1u);
  // The union is a bounding box: corners (0,0) and (60,60) enclose both squares, and the pixels
  // between them count as damaged too.
  EXPECT_EQ(frames_[0].damage, gfx::Rect(0, 0, 60, 60));
  EXPECT_EQ(frames_[0].width, 200u);
  EXPECT_EQ(frames_[0].height, 100u);
  // Damage outside the view is no damage.
  view->Invalidate(gfx::Rect(500, 500, 10, 10));
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(1));
  EXPECT_EQ(frames_.size(), 1u);
}

TEST_F(OffscreenViewTest, TheFrameRateSetsTheIntervalAndIsKeptWithinItsBounds) {
  const struct {
    int asked;
    int kept;
  } kCases[] = {{0, 1}, {-3, 1}, {1, 1}, {240, 240}, {1000, 240}, {50, 50}};
  for (const auto& test_case : kCases) {
    std::unique_ptr<OffscreenView> view = MakeView(test_case.asked);
    EXPECT_EQ(view->frame_rate(), test_case.kept) << test_case.asked;
    view->InvalidateAll();
    // Whole microseconds, rounded down: 50 frames give 20000 and 240 give 4166.
    const base::TimeDelta interval = base::TimeDelta::FromMicroseconds(1'000'000 / test_case.kept);
    runner_->FastForwardBy(interval - base::TimeDelta::FromMicroseconds(1));
    EXPECT_TRUE(frames_.empty()) << test_case.asked;
    runner_->FastForwardBy(base::TimeDelta::FromMicroseconds(1));
    EXPECT_EQ(frames_.size(), 1u) << test_case.asked;
  }
}

TEST_F(OffscreenViewTest, NothingPaintsWhilePaintingIsOffAndTurningItOnPaintsTheWholeView) {
  std::unique_ptr<OffscreenView> view = MakeView(60);
  view->SetPainting(false);
  view->Invalidate(gfx::Rect(0, 0, 10, 10));
  view->OnPaint(gfx::Rect(0, 0, 10, 10));
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(1));
  EXPECT_TRUE(frames_.empty());
  view->SetPainting(true);
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(1));
  ASSERT_EQ(frames_.size(), 1u);
  // All of the view, although only a 10 by 10 corner was reported while painting was off.
  EXPECT_EQ(frames_[0].damage, gfx::Rect(0, 0, 200, 100));
}

}  // namespace
}  // namespace browser
