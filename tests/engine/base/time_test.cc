/*
 * Pins down the edge behaviour of time points and durations: conversion to and from other units
 * and epochs, rounding, and arithmetic at the ends of the range. The largest and smallest values
 * act as infinities, which arithmetic keeps and which become infinite doubles or extreme integers
 * on conversion. Results that do not fit saturate to those ends instead of wrapping. A null time
 * is the zero point of the Windows epoch, and several conversions treat it specially.
 */
#include "engine/base/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using base::Time;
using base::TimeDelta;
using base::TimeTicks;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

TEST(TimeTest, UnixEpochConversionsOfNullMaxMinAndOrdinaryTimes) {
  // A null time and the Unix epoch both convert to 0, although they lie 11644473600 seconds apart,
  // so the number alone cannot tell them apart. One microsecond after the Windows epoch is not
  // null and gives the true distance, -11644473600 + 0.000001 seconds.
  struct Case {
    Time time;
    double seconds;
    double milliseconds;
  } cases[] = {
      {Time(), 0, 0},
      {Time::Max(), kInf, kInf},
      {Time::Min(), -kInf, -kInf},
      {Time::UnixEpoch(), 0, 0},
      {Time::UnixEpoch() + TimeDelta::FromMilliseconds(1500), 1.5, 1500},
      {Time::FromDeltaSinceWindowsEpoch(TimeDelta::FromMicroseconds(1)), -11644473599.999999, -11644473599999.999},
      // The shift to the Unix epoch underflows just above the minimum.
      {Time::FromDeltaSinceWindowsEpoch(TimeDelta::Min() + TimeDelta::FromMicroseconds(1)), -kInf, -kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time);
    EXPECT_DOUBLE_EQ(c.time.InSecondsFSinceUnixEpoch(), c.seconds);
    EXPECT_DOUBLE_EQ(c.time.InMillisecondsFSinceUnixEpoch(), c.milliseconds);
  }
}

TEST(TimeTest, FromUnixEpochNumbers) {
  // Seconds treat 0 as "no time" and give null, unlike the milliseconds version below, which gives
  // the epoch.
  EXPECT_TRUE(Time::FromSecondsSinceUnixEpoch(0).is_null());
  EXPECT_TRUE(Time::FromSecondsSinceUnixEpoch(std::nan("")).is_null());
  EXPECT_TRUE(Time::FromSecondsSinceUnixEpoch(kInf).is_max());
  EXPECT_TRUE(Time::FromSecondsSinceUnixEpoch(-kInf).is_min());
  // Finite, but far beyond what 64 bits of microseconds can hold, so it ends up at the maximum
  // just as infinity does.
  EXPECT_TRUE(Time::FromSecondsSinceUnixEpoch(1e300).is_max());
  EXPECT_EQ(Time::FromSecondsSinceUnixEpoch(1.25), Time::UnixEpoch() + TimeDelta::FromMilliseconds(1250));

  // Script dates count from the epoch itself: 0 is a real time there.
  EXPECT_EQ(Time::FromMillisecondsSinceUnixEpoch(0), Time::UnixEpoch());
  EXPECT_TRUE(Time::FromMillisecondsSinceUnixEpoch(std::nan("")).is_null());
  EXPECT_TRUE(Time::FromMillisecondsSinceUnixEpoch(kInf).is_max());
  EXPECT_TRUE(Time::FromMillisecondsSinceUnixEpoch(-kInf).is_min());
  // Times before the epoch keep their sign and their fraction of a millisecond.
  EXPECT_DOUBLE_EQ(Time::FromMillisecondsSinceUnixEpoch(-2.5).InMillisecondsFSinceUnixEpoch(), -2.5);

  // Zero means null here too, and a null time converts back to 0, so that value survives the round
  // trip.
  EXPECT_TRUE(Time::FromTimeT(0).is_null());
  EXPECT_EQ(Time::FromTimeT(0x7fffffff).ToTimeT(), 0x7fffffff);
  EXPECT_EQ(Time().ToTimeT(), 0);
}

TEST(TimeTest, WindowsEpochOffset) {
  // 134774 days lie between the start of 1601 and the start of 1970; times 86400 seconds and a
  // million, that is this number.
  EXPECT_EQ(Time::UnixEpoch().ToDeltaSinceWindowsEpoch().InMicroseconds(), 11644473600000000);
  EXPECT_EQ(Time::FromDeltaSinceWindowsEpoch(TimeDelta::FromMicroseconds(11644473600000000)), Time::UnixEpoch());
  EXPECT_TRUE(Time::FromDeltaSinceWindowsEpoch(TimeDelta()).is_null());
  Time now = Time::Now();
  EXPECT_GT(now, Time::UnixEpoch() + TimeDelta::FromDays(365 * 50));  // after 2020
}

TEST(TimeTest, PointArithmeticKeepsTheEnds) {
  EXPECT_TRUE((Time::Max() - TimeDelta::FromDays(1)).is_max());
  EXPECT_TRUE((Time::Min() + TimeDelta::FromDays(1)).is_min());
  EXPECT_TRUE((Time::UnixEpoch() + TimeDelta::Max()).is_max());
  EXPECT_TRUE((Time::UnixEpoch() - TimeDelta::Max()).is_min());
  EXPECT_TRUE((Time::Max() - Time::UnixEpoch()).is_max());
  EXPECT_EQ((Time::UnixEpoch() + TimeDelta::FromSeconds(3)) - Time::UnixEpoch(), TimeDelta::FromSeconds(3));
  TimeTicks start = TimeTicks::Now();
  EXPECT_FALSE(start.is_null());
  // Two readings of the clock may be equal, so zero has to be accepted.
  EXPECT_GE(TimeTicks::Now() - start, TimeDelta());
  EXPECT_TRUE((start + TimeDelta::Max()).is_max());
}

TEST(TimeDeltaTest, WholeUnitsTruncateTowardZeroAndInfinitiesGiveTheExtremes) {
  // Rounding up goes toward positive infinity, not away from zero: 1999 microseconds give 1
  // truncated and 2 rounded up, while -1999 give -1 both ways.
  struct Case {
    TimeDelta delta;
    int64_t ms;
    int64_t ms_rounded_up;
    int64_t seconds;
  } cases[] = {
      {TimeDelta::FromMicroseconds(1999), 1, 2, 0},        {TimeDelta::FromMicroseconds(-1999), -1, -1, 0},
      {TimeDelta::FromMicroseconds(999), 0, 1, 0},         {TimeDelta::FromMilliseconds(2500), 2500, 2500, 2},
      {TimeDelta::Max(), kInt64Max, kInt64Max, kInt64Max}, {TimeDelta::Min(), kInt64Min, kInt64Min, kInt64Min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta);
    EXPECT_EQ(c.delta.InMilliseconds(), c.ms);
    EXPECT_EQ(c.delta.InMillisecondsRoundedUp(), c.ms_rounded_up);
    EXPECT_EQ(c.delta.InSeconds(), c.seconds);
  }
  EXPECT_DOUBLE_EQ(TimeDelta::FromMicroseconds(1500).InMillisecondsF(), 1.5);
  EXPECT_DOUBLE_EQ(TimeDelta::FromMilliseconds(250).InSecondsF(), 0.25);
  EXPECT_EQ(TimeDelta::Max().InSecondsF(), kInf);
  EXPECT_EQ(TimeDelta::Min().InMillisecondsF(), -kInf);
  // Days are returned as an int, so infinity becomes the largest int rather than the largest
  // int64_t.
  EXPECT_EQ(TimeDelta::Max().InDays(), std::numeric_limits<int>::max());
}

TEST(TimeDeltaTest, ArithmeticSaturatesAndInfinitiesStayInfinite) {
  // One microsecond short of the int64_t limit, so doubling it in either direction leaves the
  // range.
  const TimeDelta big = TimeDelta::FromMicroseconds(kInt64Max - 1);
  EXPECT_TRUE((big + big).is_max());
  EXPECT_TRUE((-big - big).is_min());
  EXPECT_TRUE((big * 2).is_max());
  EXPECT_TRUE((big * -2).is_min());
  // The argument fits in int64_t, but turning seconds into microseconds multiplies it by a million
  // and overflows.
  EXPECT_TRUE(TimeDelta::FromSeconds(kInt64Max / 2).is_max());
  EXPECT_TRUE(TimeDelta::FromSecondsD(1e300).is_max());
  EXPECT_TRUE(TimeDelta::FromMillisecondsD(-kInf).is_min());
  // NaN has no place in the range and becomes a zero duration, as it becomes a null time for the
  // Time conversions.
  EXPECT_TRUE(TimeDelta::FromSecondsD(std::nan("")).is_zero());

  EXPECT_TRUE((TimeDelta::Max() - TimeDelta::FromDays(1)).is_max());
  EXPECT_TRUE((TimeDelta::Min() + TimeDelta::FromDays(1)).is_min());
  EXPECT_TRUE((-TimeDelta::Max()).is_min());
  EXPECT_TRUE((-TimeDelta::Min()).is_max());
  EXPECT_TRUE((TimeDelta::Max() * -1).is_min());
  EXPECT_TRUE((TimeDelta::Max() / 7).is_max());
  // An infinity keeps its size under division but takes the sign of the quotient.
  EXPECT_TRUE((TimeDelta::Max() / -7).is_min());
  // Division by zero is defined here: a positive duration gives the maximum.
  EXPECT_TRUE((TimeDelta::FromSeconds(1) / 0).is_max());

  EXPECT_EQ(TimeDelta::FromSeconds(3) - TimeDelta::FromMilliseconds(500), TimeDelta::FromMilliseconds(2500));
  EXPECT_EQ(TimeDelta::FromMilliseconds(10) * 0.5, TimeDelta::FromMilliseconds(5));
  // Dividing one duration by another gives a plain ratio as a double, so 3 s over 2 s is not cut
  // to 1.
  EXPECT_DOUBLE_EQ(TimeDelta::FromSeconds(3) / TimeDelta::FromSeconds(2), 1.5);
  EXPECT_LT(TimeDelta::Min(), TimeDelta::FromDays(-100000));
  // Durations count whole microseconds, so the remaining 999 nanoseconds are dropped.
  EXPECT_EQ(TimeDelta::FromNanoseconds(1999), TimeDelta::FromMicroseconds(1));
}

}  // namespace
