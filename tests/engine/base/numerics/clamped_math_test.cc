/*
 * Checks conversions and arithmetic that stop at the limits of the result type instead of
 * overflowing. The tables cover values on, just inside and just beyond those limits, along with
 * infinities and NaN, which becomes 0.
 */
#include "engine/base/numerics/clamped_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace base {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(ClampedMath, FloatingToIntegerTruncatesAndSaturates) {
  struct Case {
    double value;
    int expected;
  } const kCases[] = {
      {2.9, 2},
      {-2.9, -2},
      {2147483647.0, kMax},
      {2147483647.9, kMax},
      {2147483648.0, kMax},
      {1e12, kMax},
      {-2147483648.0, kMin},
      {-2147483649.5, kMin},
      {-1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(saturated_cast<int>(c.value), c.expected) << c.value;
  // The largest int64_t is about 9.22e18, so 9.3e18 lies just beyond it.
  EXPECT_EQ(saturated_cast<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(saturated_cast<uint8_t>(-1.0), 0);
}

TEST(ClampedMath, IntegerToIntegerSaturates) {
  EXPECT_EQ(saturated_cast<int>(int64_t{1} << 40), kMax);
  EXPECT_EQ(saturated_cast<int>(-(int64_t{1} << 40)), kMin);
  EXPECT_EQ(saturated_cast<unsigned>(-5), 0u);
  // Converted to a signed type first, this value would become -1 and look as if it were in range.
  EXPECT_EQ(saturated_cast<int>(std::numeric_limits<uint64_t>::max()), kMax);
  EXPECT_EQ(saturated_cast<int>(int64_t{-7}), -7);
}

TEST(ClampedMath, ArithmeticSaturatesInTheDirectionOfTheOverflow) {
  EXPECT_EQ(ClampAdd(kMax, 1), kMax);
  EXPECT_EQ(ClampAdd(kMin, -1), kMin);
  // Operands of opposite sign cannot overflow a sum, so the exact result comes back.
  EXPECT_EQ(ClampAdd(kMax, kMin), -1);
  EXPECT_EQ(ClampSub(kMin, 1), kMin);
  // 0 - kMin is 2147483648, one above kMax. The next case, -1 - kMin, is exactly kMax and fits.
  EXPECT_EQ(ClampSub(0, kMin), kMax);
  EXPECT_EQ(ClampSub(-1, kMin), kMax);
  EXPECT_EQ(ClampMul(kMax, -2), kMin);
  EXPECT_EQ(ClampMul(kMin, -1), kMax);
  EXPECT_EQ(ClampAdd(4000000000u, 1000000000u), std::numeric_limits<unsigned>::max());
  // Unsigned subtraction would wrap to the largest value; the clamped result stops at 0.
  EXPECT_EQ(ClampSub(1u, 2u), 0u);
}

TEST(ClampedMath, RoundingHalvesAwayFromZero) {
  struct Case {
    double value;
    int floor, ceil, round;
  } const kCases[] = {
      {2.5, 2, 3, 3}, {-2.5, -3, -2, -3}, {-2.6, -3, -2, -3}, {2.4, 2, 3, 2}, {-0.4, -1, 0, 0}, {3e9, kMax, kMax, kMax},
  };
  // For -2.5 the floor is -3, the ceiling -2 and the rounded value -3, as the half moves away from
  // zero. 3e9 exceeds int in all three.
  for (const Case& c : kCases) {
    EXPECT_EQ(ClampFloor<int>(c.value), c.floor) << c.value;
    EXPECT_EQ(ClampCeil<int>(c.value), c.ceil) << c.value;
    EXPECT_EQ(ClampRound<int>(c.value), c.round) << c.value;
  }
  EXPECT_EQ(ClampRound<int>(std::nanf("")), 0);
}

}  // namespace
}  // namespace base
