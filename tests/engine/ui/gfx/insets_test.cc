/*
 * Checks that insets keep top + bottom and left + right within the range of int. The top or left
 * value is kept as given and its partner gives way, so width() and height() can add without
 * overflowing. The first test builds insets from all four sides at once, the second reaches the
 * same rule through setters and addition.
 */
#include "engine/ui/gfx/insets.h"

#include <gtest/gtest.h>

#include <limits>

namespace gfx {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Values run top, left, bottom, right, so the pairs are first with third and second with fourth.
// With top 10 and bottom kMax the bottom becomes kMax - 10, while kMax beside kMin sums to -1 and
// is left alone.
TEST(Insets, TheSecondOfEachPairIsClampedSoTheSumFits) {
  struct Case {
    int top, left, bottom, right;
    Insets expected;
  } const kCases[] = {
      {1, 2, 3, 4, Insets::TLBR(1, 2, 3, 4)},
      {kMax, 0, 1, 0, Insets::TLBR(kMax, 0, 0, 0)},
      {10, 10, kMax, kMax, Insets::TLBR(10, 10, kMax - 10, kMax - 10)},
      {-10, -10, kMin, kMin, Insets::TLBR(-10, -10, kMin + 10, kMin + 10)},
      {kMin, kMax, -1, 1, Insets::TLBR(kMin, kMax, 0, 0)},
      {kMax, kMin, kMin, kMax, Insets::TLBR(kMax, kMin, kMin, kMax)},
  };
  for (const Case& c : kCases) {
    const Insets insets = Insets::TLBR(c.top, c.left, c.bottom, c.right);
    EXPECT_EQ(insets, c.expected) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    // The expected sum is made in 64 bits, so a wrapped 32-bit width() could not match it.
    EXPECT_EQ(int64_t{insets.width()}, int64_t{insets.left()} + insets.right());
    EXPECT_EQ(int64_t{insets.height()}, int64_t{insets.top()} + insets.bottom());
  }
}

TEST(Insets, SettersKeepTheInvariant) {
  Insets insets = Insets::VH(0, 0);
  insets.set_bottom(kMax);
  insets.set_top(5);
  EXPECT_EQ(insets.bottom(), kMax - 5) << "a new top re-clamps the bottom";
  insets.set_right(kMin);
  insets.set_left(-1);
  EXPECT_EQ(insets.right(), kMin + 1);
  EXPECT_EQ(Insets(kMax), Insets::TLBR(kMax, kMax, 0, 0));
  // Before this the insets are 5, -1, kMax - 5, kMin + 1. The top saturates at kMax, which pushes
  // the bottom from kMax - 4 down to 0, while 9 and kMin + 2 fit together as they are.
  insets += Insets::TLBR(kMax, 10, 1, 1);
  EXPECT_EQ(insets, Insets::TLBR(kMax, 9, 0, kMin + 2)) << "sums saturate, then the pairs are clamped";
}

}  // namespace
}  // namespace gfx
