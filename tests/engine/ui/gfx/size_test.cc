/*
 * Checks sizes that cannot go below zero and size bounds whose dimensions may be unbounded.
 * Bounded values stop at 0 and at kMax, while an unbounded dimension ignores insets and fits any
 * length. Asking an unbounded dimension for its number ends the process, so callers test
 * is_bounded() or use min_of().
 */
#include "engine/ui/gfx/size.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/gfx/size_bounds.h"

namespace gfx {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();

TEST(Size, NeverNegative) {
  EXPECT_EQ(Size(-3, 4), Size(0, 4));
  Size size(10, 10);
  size.set_height(-1);
  EXPECT_EQ(size, Size(10, 0));
  EXPECT_TRUE(size.IsEmpty());
  size.Enlarge(-20, 5);
  EXPECT_EQ(size, Size(0, 5));
  size.Enlarge(kMax, kMax);
  EXPECT_EQ(size, Size(kMax, kMax)) << "grows saturate";
}

TEST(SizeBounds, UnboundedStaysUnboundedAndBoundsStopAtZero) {
  SizeBounds bounds(SizeBound(), SizeBound(30));
  // The height loses 10 + 15 and goes from 30 to 5.
  bounds.Inset(Insets::TLBR(10, 5, 15, 5));
  EXPECT_FALSE(bounds.width().is_bounded());
  EXPECT_EQ(bounds.height(), SizeBound(5));
  bounds.Enlarge(0, -100);
  EXPECT_EQ(bounds.height().value(), 0);
  bounds.Enlarge(0, kMax);
  // The second step saturates at kMax and the dimension remains bounded, since value() can still
  // be read.
  bounds.Enlarge(0, kMax);
  EXPECT_EQ(bounds.height().value(), kMax);
  EXPECT_EQ(SizeBound(-4), SizeBound(0));
  EXPECT_NE(SizeBound(0), SizeBound());
}

// A limit is inclusive: 100 fits a bound of 100 and 101 does not, whatever the other dimension
// allows.
TEST(SizeBounds, MinOfAndCanFit) {
  EXPECT_EQ(SizeBound().min_of(70), 70);
  EXPECT_EQ(SizeBound(50).min_of(70), 50);
  EXPECT_EQ(SizeBound(90).min_of(70), 70);
  const SizeBounds bounds(SizeBound(100), SizeBound());
  EXPECT_TRUE(bounds.CanFit(Size(100, kMax)));
  EXPECT_FALSE(bounds.CanFit(Size(101, 0)));
  EXPECT_TRUE(SizeBounds().CanFit(Size(kMax, kMax)));
  EXPECT_FALSE(SizeBounds(Size(0, 0)).CanFit(Size(1, 0)));
}

// EXPECT_DEATH runs the statement in a child process and matches the word against what it prints
// to stderr. The cast drops the unused result.
TEST(SizeBoundsDeathTest, ValueOfAnUnboundedDimensionStops) { EXPECT_DEATH((void)SizeBound().value(), "unbounded"); }

}  // namespace
}  // namespace gfx
