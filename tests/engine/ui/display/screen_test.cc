/*
 * Checks the list of displays a Screen keeps, the notifications it sends and its conversions
 * between physical pixels and DIP. ScreenTestControls changes the displays in physical pixels; the
 * Screen works out DIP bounds from them, tells its observers and answers later lookups from the
 * new layout. The two layouts can differ: displays that touch in one may have a gap in the other,
 * which is why lookups by pixel and by DIP are tested apart.
 */
#include "engine/ui/display/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/display/screen_test_controls.h"

namespace display {
namespace {

// Turns each callback into one line of text, so that comparing the whole list checks order,
// contents and the absence of extra calls together.
class RecordingObserver : public DisplayObserver {
 public:
  void OnDisplayAdded(const Display& display) override { events.push_back("added " + Describe(display)); }
  void OnDisplaysRemoved(const std::vector<Display>& displays) override {
    std::string event = "removed";
    // All displays of one removal go into a single event; two separate notifications would give
    // two lines.
    for (const Display& display : displays) event += " " + Describe(display);
    events.push_back(event);
  }
  void OnDisplayMetricsChanged(const Display& display, uint32_t changed) override {
    events.push_back("changed " + Describe(display) + " bits " + std::to_string(changed));
  }

  std::vector<std::string> events;

 private:
  static std::string Describe(const Display& display) {
    return std::to_string(display.id()) + "@" + display.bounds().ToString();
  }
};

TEST(Screen, StartsWithOneFullHdDisplayAtScaleOne) {
  Screen screen;
  ASSERT_EQ(screen.GetAllDisplays().size(), 1u);
  const Display& display = screen.GetPrimaryDisplay();
  EXPECT_EQ(display.id(), 1);
  EXPECT_EQ(display.bounds(), gfx::Rect(0, 0, 1920, 1080));
  // The work area is 40 shorter than the bounds, at the bottom edge.
  EXPECT_EQ(display.work_area(), gfx::Rect(0, 0, 1920, 1040));
  EXPECT_EQ(display.device_scale_factor(), 1);
  EXPECT_EQ(screen.GetCursorScreenPoint(), gfx::Point(0, 0));
}

TEST(Screen, InstallingTwiceStops) {
  Screen first;
  Screen second;
  Screen::SetScreenInstance(&first);
  EXPECT_EQ(Screen::Get(), &first);
  // A death test runs its statement in a child process, so here `first` stays installed and the
  // test goes on.
  EXPECT_DEATH(Screen::SetScreenInstance(&second), "installed already");
  // The static instance is a plain pointer to a local, so it is cleared before `first` goes out of
  // scope.
  Screen::SetScreenInstance(nullptr);
  EXPECT_EQ(Screen::Get(), nullptr);
}

TEST(Screen, ObserversHearAdditionsRemovalsAndWhichMetricsChanged) {
  Screen screen;
  ScreenTestControls controls(&screen);
  RecordingObserver observer;
  screen.AddObserver(&observer);

  // The new displays get the ids 2 and 3, following the first display's 1, as the recorded events
  // show.
  const int64_t second = controls.AddDisplay(gfx::Rect(1920, 0, 1280, 1024), 1);
  const int64_t third = controls.AddDisplay(gfx::Rect(0, 1080, 800, 600), 1);
  // The pixel bounds stay the same, but scale 2 halves the DIP bounds to 960x540. Bounds, work
  // area and scale all change, which gives the bits 1 + 2 + 4 = 7.
  controls.UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2, gfx::Rect(0, 0, 1920, 1040));
  // Only the work area differs from the last call, hence the single bit 2. The next call changes
  // only the rotation, bit 8, and its repetition sends nothing.
  controls.UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2, gfx::Rect(0, 0, 1920, 1000));
  controls.UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2, gfx::Rect(0, 0, 1920, 1000), Display::Rotation::k90);
  controls.UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2, gfx::Rect(0, 0, 1920, 1000), Display::Rotation::k90);
  // The unknown id 99 is skipped, and the event lists 2 before 3 although they are asked for the
  // other way round.
  controls.RemoveDisplays({third, 99, second});

  EXPECT_EQ(observer.events, (std::vector<std::string>{
                                 "added 2@1920,0 1280x1024",
                                 "added 3@0,1080 800x600",
                                 "changed 1@0,0 960x540 bits 7",
                                 "changed 1@0,0 960x540 bits 2",
                                 "changed 1@0,0 960x540 bits 8",
                                 "removed 2@1920,0 1280x1024 3@0,1080 800x600",
                             }))
      << "an update that changes nothing notifies nobody; removals come at once, in the service's order";
  screen.RemoveObserver(&observer);
  // Display 1 is the only one left by now, and a screen must keep at least one.
  EXPECT_DEATH(controls.RemoveDisplays({1}), "last display");
}

TEST(Screen, NearestAndMatchingDisplays) {
  Screen screen;
  ScreenTestControls controls(&screen);
  // Right of the first display, at scale 2: DIP bounds (1920, 0, 1280, 720).
  const int64_t right = controls.AddDisplay(gfx::Rect(3840, 0, 2560, 1440), 2);
  ASSERT_EQ(screen.GetDisplayById(right)->bounds(), gfx::Rect(1920, 0, 1280, 720));

  // Edges on the right are exclusive, so x = 1920 is already on the second display. Outside both,
  // distance decides: (2100, 800) is about 80 below the second but 180 from the first, while
  // (1950, 900) is 30 from the first and 180 below the second.
  struct PointCase {
    gfx::Point point;
    int64_t expected;
  } const kPoints[] = {
      {{10, 10}, 1},        {{1919, 1079}, 1}, {{1920, 0}, right}, {{5000, 100}, right},
      {{2100, 800}, right}, {{1950, 900}, 1},  {{1900, 1500}, 1},  {{-50, -50}, 1},
  };
  for (const PointCase& c : kPoints) EXPECT_EQ(screen.GetDisplayNearestPoint(c.point).id(), c.expected) << c.point;

  // The larger overlap wins: from x = 1800 the first display holds 120 columns, so a width of 200
  // leaves 80 for the second and a width of 300 leaves 180. Rects that overlap nothing, or are
  // empty, go to the nearest display.
  struct RectCase {
    gfx::Rect rect;
    int64_t expected;
  } const kRects[] = {
      {{1800, 0, 200, 100}, 1},      {{1800, 0, 121, 100}, 1}, {{1800, 0, 300, 100}, right},
      {{4000, 2000, 10, 10}, right}, {{-500, 200, 10, 10}, 1}, {{100, 100, 0, 0}, 1},
  };
  for (const RectCase& c : kRects) EXPECT_EQ(screen.GetDisplayMatching(c.rect).id(), c.expected) << c.rect;

  // In pixels 2500 lies 580 past the first display and 1340 short of the second. Read as DIP, the
  // same point would be on the second.
  EXPECT_EQ(screen.GetDisplayNearestPointInPixels(gfx::Point(2500, 10)).id(), 1)
      << "the DIP layout has no gap there, the physical one has";
  EXPECT_EQ(screen.GetDisplayNearestPointInPixels(gfx::Point(3840, 10)).id(), right);
  EXPECT_EQ(screen.GetPrimaryDisplay().id(), 1);
}

TEST(Screen, ConversionsArePerDisplay) {
  Screen screen;
  ScreenTestControls controls(&screen);
  controls.UpdateDisplay(1, gfx::Rect(0, 0, 1920, 1080), 2);
  const int64_t right = controls.AddDisplay(gfx::Rect(1920, 0, 1000, 1000), 1.25f);
  // Copied after both changes, because the conversions take all they need from the Display passed
  // in.
  const Display first = *screen.GetDisplayById(1);
  const Display second = *screen.GetDisplayById(right);
  EXPECT_EQ(first.bounds(), gfx::Rect(0, 0, 960, 540));
  // The origin is divided by the display's own scale, 1920 / 1.25 = 1536, not by its neighbour's,
  // so the DIP layout has a gap from 960 to 1536.
  EXPECT_EQ(second.bounds(), gfx::Rect(1536, 0, 800, 800));

  EXPECT_EQ(Screen::PixelsToDip(first, gfx::PointF(401, 201)), gfx::PointF(200.5f, 100.5f)) << "fractions stay";
  EXPECT_EQ(Screen::DipToPixels(first, gfx::Point(200, 100)), gfx::Point(400, 200));
  EXPECT_EQ(Screen::PixelsToDip(first, gfx::Rect(0, 0, 400, 200)), gfx::Rect(0, 0, 200, 100));
  // The pixels 1 to 4 become 0.5 to 2 in DIP, and the rect grows outwards to 0 to 2.
  EXPECT_EQ(Screen::PixelsToDip(first, gfx::Rect(1, 1, 3, 3)), gfx::Rect(0, 0, 2, 2)) << "enclosing";
  EXPECT_EQ(Screen::DipToPixels(first, gfx::Rect(10, 10, 5, 5)), gfx::Rect(20, 20, 10, 10));

  // The offset from the display's pixel origin is scaled and then added to its DIP origin: 100 /
  // 1.25 = 80 and 50 / 1.25 = 40.
  EXPECT_EQ(Screen::PixelsToDip(second, gfx::PointF(1920 + 100, 50)), gfx::PointF(1536 + 80, 40));
  // 81 * 1.25 = 101.25 and 1 * 1.25 = 1.25 lose their fractions.
  EXPECT_EQ(Screen::DipToPixels(second, gfx::Point(1536 + 81, 1)), gfx::Point(1920 + 101, 1)) << "floored";
  EXPECT_EQ(Screen::PixelsToDip(second, gfx::Rect(1920, 0, 500, 250)), gfx::Rect(1536, 0, 400, 200));

  controls.MoveCursorInPixels(gfx::Point(1920 + 125, 250));
  // The cursor is set in pixels and read in DIP, using the scale of the display it is on: 125 /
  // 1.25 = 100 and 250 / 1.25 = 200.
  EXPECT_EQ(screen.GetCursorScreenPoint(), gfx::Point(1536 + 100, 200));
}

}  // namespace
}  // namespace display
