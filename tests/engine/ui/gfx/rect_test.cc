/*
 * Exercises integer rectangles and their conversion from fractional ones, mostly at the limits of
 * int. A rectangle keeps x + width and y + height representable by shrinking its size, so edge
 * arithmetic elsewhere can rely on right() and bottom(). Edges are half-open: the left and top
 * belong to the rectangle, the right and bottom do not. The tests cover construction and setters,
 * insets, set operations, fitting, distance, and rounding outward to whole pixels.
 */
#include "engine/ui/gfx/rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/gfx/rect_f.h"

namespace gfx {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(Rect, FarEdgesNeverOverflow) {
  Rect rect(kMax - 10, 0, 100, kMax);
  EXPECT_EQ(rect, Rect(kMax - 10, 0, 10, kMax)) << "the width gives way, not the origin";
  EXPECT_EQ(rect.right(), kMax);
  // At y = kMax - 1 only one row fits before the limit, so the height drops from kMax to 1.
  rect.set_y(kMax - 1);
  EXPECT_EQ(rect.height(), 1);
  rect.set_origin(Point(kMin, kMin));
  EXPECT_EQ(rect, Rect(kMin, kMin, 10, 1)) << "a shrunken size is not restored";
  // From an origin of kMin the full size fits, since kMin + kMax is -1. The next offset then
  // brings the origin to -1, where kMax still fits, and the one after to x = kMax - 1, where only
  // width 1 does.
  rect.set_size(Size(kMax, kMax));
  EXPECT_EQ(rect.right(), -1);
  rect.Offset(kMax, kMax);
  EXPECT_EQ(rect, Rect(-1, -1, kMax, kMax));
  rect.Offset(kMax, 0);
  EXPECT_EQ(rect, Rect(kMax - 1, -1, 1, kMax));
  EXPECT_EQ(Rect(5, 5, -3, 4), Rect(5, 5, 0, 4));
}

TEST(Rect, SetByBoundsAndInset) {
  Rect rect;
  rect.SetByBounds(10, 20, 5, 30);
  EXPECT_EQ(rect, Rect(10, 20, 0, 10)) << "a right edge left of the left edge gives width 0";
  // The true span is 2^32 - 1. The origin is kept and the size stops at kMax, so the requested far
  // edge is not reached.
  rect.SetByBounds(kMin, kMin, kMax, kMax);
  EXPECT_EQ(rect, Rect(kMin, kMin, kMax, kMax)) << "a span beyond 32 bits saturates";

  struct Case {
    Rect rect;
    Insets insets;
    Rect expected;
  } const kCases[] = {
      {{0, 0, 100, 50}, Insets::TLBR(1, 2, 3, 4), {2, 1, 94, 46}},
      {{0, 0, 10, 10}, Insets(6), {6, 6, 0, 0}},
      {{0, 0, 10, 10}, Insets(-5), {-5, -5, 20, 20}},
      {{kMax - 10, 0, 10, 10}, Insets::TLBR(0, -5, 0, -20), {kMax - 15, 0, 15, 10}},
      {{kMin, 0, 10, 10}, Insets::TLBR(0, -5, 0, 0), {kMin, 0, 10, 10}},
  };
  // Insets move the edges, and the size follows from them. 10 less 6 on both sides is below zero
  // and gives 0. At kMax - 10 the left edge moves out by 5 but the right one cannot move, so the
  // width is 15, not 35. At kMin the left edge cannot move, so the width stays 10.
  for (const Case& c : kCases) {
    Rect inset = c.rect;
    inset.Inset(c.insets);
    EXPECT_EQ(inset, c.expected) << c.rect << " inset by " << c.insets;
  }
}

TEST(Rect, ContainsIntersectUnion) {
  const Rect rect(10, 10, 20, 20);
  EXPECT_TRUE(rect.Contains(10, 10));
  EXPECT_TRUE(rect.Contains(29, 29));
  EXPECT_FALSE(rect.Contains(30, 29)) << "the right edge is outside";
  EXPECT_FALSE(Rect(10, 10, 0, 5).Contains(10, 10));
  EXPECT_TRUE(rect.Contains(Rect(10, 10, 20, 20)));
  EXPECT_FALSE(rect.Contains(Rect(10, 10, 21, 1)));
  EXPECT_FALSE(rect.Contains(Rect(15, 15, 0, 0))) << "an empty rectangle is inside nothing";

  struct Case {
    Rect a, b, intersection, union_;
  } const kCases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {}, {0, 0, 20, 10}},
      {{0, 0, 10, 10}, {20, 20, 0, 0}, {}, {0, 0, 10, 10}},
      {{-5, -5, 1, 1}, {kMax - 1, kMax - 1, 1, 1}, {}, {-5, -5, kMax, kMax}},
  };
  // Rectangles that only touch share no pixel and intersect in nothing. An empty rectangle adds
  // nothing to a union: the one at 20, 20 would otherwise stretch the result to 20 x 20. The last
  // union spans kMax + 5 and saturates. Both argument orders are tried, since neither operation
  // may depend on order.
  for (const Case& c : kCases) {
    EXPECT_EQ(IntersectRects(c.a, c.b), c.intersection) << c.a << " and " << c.b;
    EXPECT_EQ(IntersectRects(c.b, c.a), c.intersection) << c.b << " and " << c.a;
    EXPECT_EQ(UnionRects(c.a, c.b), c.union_) << c.a << " and " << c.b;
    EXPECT_EQ(UnionRects(c.b, c.a), c.union_) << c.b << " and " << c.a;
    EXPECT_EQ(c.a.Intersects(c.b), !c.intersection.IsEmpty());
  }
}

TEST(Rect, AdjustToFitCenterAndDistance) {
  struct Case {
    Rect rect;
    Rect expected;
  } const kCases[] = {
      {{10, 10, 50, 50}, {10, 10, 50, 50}},
      {{-20, 90, 50, 50}, {0, 50, 50, 50}},
      {{30, -5, 500, 20}, {0, 0, 100, 20}},
      {{kMax - 5, kMin, 5, 5}, {95, 0, 5, 5}},
  };
  const Rect container(0, 0, 100, 100);
  // The size is cut to the container first and the origin is moved afterwards: width 500 becomes
  // 100, which leaves x = 0 as the only place. A rectangle that already fits keeps its position.
  for (const Case& c : kCases) {
    Rect fitted = c.rect;
    fitted.AdjustToFit(container);
    EXPECT_EQ(fitted, c.expected) << c.rect;
  }
  // Half of 5 is cut to 2, so the centre of an odd size falls on the middle pixel.
  EXPECT_EQ(Rect(10, 20, 5, 5).CenterPoint(), Point(12, 22));
  EXPECT_EQ(Rect(0, 0, 10, 10).ManhattanDistanceToPoint(Point(5, 5)), 0);
  // Distance is counted to the nearest pixel inside. The last column is 9, so x = 12 is 3 away, y
  // = -3 is 3 away, and the sum is 6.
  EXPECT_EQ(Rect(0, 0, 10, 10).ManhattanDistanceToPoint(Point(12, -3)), 6);
  EXPECT_EQ(Rect(0, 0, 10, 10).ManhattanDistanceToPoint(Point(9, 10)), 1);
  EXPECT_EQ(Rect(kMax - 1, kMax - 1, 1, 1).ManhattanDistanceToPoint(Point(kMin, kMin)), kMax);
}

TEST(RectF, ToEnclosingRectCoversEveryFraction) {
  struct Case {
    RectF rect;
    Rect expected;
  } const kCases[] = {
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
      {{0.5f, 0.5f, 1, 1}, {0, 0, 2, 2}},
      {{-0.5f, -1.25f, 0.25f, 1.25f}, {-1, -2, 1, 2}},
      {{10.1f, 10.9f, 0, 0.1f}, {10, 10, 0, 1}},
      {{-5, -5, -3, 2}, {-5, -5, 0, 2}},
      {{3e9f, -3e9f, 10, 10}, {kMax, kMin, 0, 0}},
      {{2e9f, 0, 1e9f, 3e9f}, {2000000000, 0, kMax - 2000000000, kMax}},
      {{std::nanf(""), 1, 2, std::nanf("")}, {0, 1, 2, 0}},
  };
  // The near edge is floored and the far edge is ceiled, and the size is their difference: -0.5
  // with width 0.25 runs from -1 to 0. Zero width stays 0 even at x = 10.1, where edge rounding
  // alone would give 1. Edges past the int range saturate and NaN counts as 0.
  for (const Case& c : kCases) EXPECT_EQ(ToEnclosingRect(c.rect), c.expected) << c.rect;
  // The far edge is scaled, not the width: edges 1 and 4 become 1.5 and 6, which enclose 1 to 6
  // and give width 5.
  EXPECT_EQ(ScaleToEnclosingRect(Rect(1, 1, 3, 3), 1.5f), Rect(1, 1, 5, 5));
  EXPECT_EQ(ScaleToEnclosingRect(Rect(100, 0, 400, 200), 0.5f), Rect(50, 0, 200, 100));
}

}  // namespace
}  // namespace gfx
