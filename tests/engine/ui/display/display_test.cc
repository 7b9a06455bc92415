/*
 * Checks how a display derives its insets and its pixel bounds from the DIP bounds, work area,
 * scale and native origin set on it, and that a scale of zero or less ends the process.
 */
#include "engine/ui/display/display.h"

#include <gtest/gtest.h>

namespace display {
namespace {

TEST(Display, WorkAreaInsetsAndPixelBounds) {
  Display display(7, gfx::Rect(1920, 0, 1280, 720));
  EXPECT_EQ(display.work_area(), display.bounds()) << "the work area starts as the bounds";
  display.set_work_area(gfx::Rect(1920, 30, 1240, 650));
  // Top is 30 - 0, left 1920 - 1920 = 0, bottom 720 - (30 + 650) = 40 and right 3200 - (1920 +
  // 1240) = 40.
  EXPECT_EQ(display.GetWorkAreaInsets(), gfx::Insets::TLBR(30, 0, 40, 40));
  EXPECT_EQ(display.work_area_size(), gfx::Size(1240, 650));

  display.set_native_origin(gfx::Point(2880, 0));
  display.set_device_scale_factor(1.5f);
  // Only the size is scaled (1280 * 1.5 = 1920); the origin is the native one as set.
  EXPECT_EQ(display.GetBoundsInPixel(), gfx::Rect(2880, 0, 1920, 1080));
  display.set_device_scale_factor(1.25f);
  display.set_bounds(gfx::Rect(0, 0, 1001, 3));
  // 1001 * 1.25 = 1251.25 and 3 * 1.25 = 3.75 are both rounded up.
  EXPECT_EQ(display.GetBoundsInPixel(), gfx::Rect(2880, 0, 1252, 4)) << "partial pixels are covered";

  display.set_rotation(Display::Rotation::k270);
  EXPECT_EQ(display.RotationAsDegree(), 270);
  EXPECT_EQ(Display().touch_support(), TouchSupport::kUnknown);
  EXPECT_FALSE(Display().is_valid());
}

TEST(DisplayDeathTest, AScaleThatIsNotPositiveStops) {
  Display display(1);
  EXPECT_DEATH(display.set_device_scale_factor(0), "device scale factor");
  EXPECT_DEATH(display.set_device_scale_factor(-1), "device scale factor");
}

}  // namespace
}  // namespace display
