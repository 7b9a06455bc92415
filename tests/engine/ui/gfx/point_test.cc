/*
 * Converts fractional points to integer ones and moves integer points, at ordinary values and at
 * the limits of int. Out-of-range results stop at the nearest limit instead of wrapping.
 */
#include "engine/ui/gfx/point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gfx {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Infinity becomes kMax and NaN
// becomes 0 in all three conversions.
TEST(Point, FractionalToIntegerConversions) {
  struct Case {
    PointF point;
    Point floored, ceiled, rounded;
  } const kCases[] = {
      {{2.4f, -2.6f}, {2, -3}, {3, -2}, {2, -3}},
      {{2.5f, -2.5f}, {2, -3}, {3, -2}, {3, -3}},
      {{0, -0.0f}, {0, 0}, {0, 0}, {0, 0}},
      {{3e9f, -3e9f}, {kMax, kMin}, {kMax, kMin}, {kMax, kMin}},
      {{std::numeric_limits<float>::infinity(), std::nanf("")}, {kMax, 0}, {kMax, 0}, {kMax, 0}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ToFlooredPoint(c.point), c.floored) << c.point;
    EXPECT_EQ(ToCeiledPoint(c.point), c.ceiled) << c.point;
    EXPECT_EQ(ToRoundedPoint(c.point), c.rounded) << c.point;
  }
}

TEST(Point, OffsetSaturates) {
  Point point(kMax - 1, kMin + 1);
  point.Offset(5, -5);
  EXPECT_EQ(point, Point(kMax, kMin));
  // From kMax the x returns to exactly 0, and kMin + kMax is -1: saturation leaves no hidden
  // excess behind.
  point.Offset(-kMax, kMax);
  EXPECT_EQ(point, Point(0, -1));
}

}  // namespace
}  // namespace gfx
