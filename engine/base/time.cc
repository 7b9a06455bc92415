/*
 * Reads the system clocks, converts durations and times to and from plain numbers, and prints
 * them. Values are held as int64 microseconds whose two extremes stand for infinity, so unit
 * conversions test for those before they scale. Doubles come in through one saturating helper, and
 * wall-clock conversions go by the distance to the Unix epoch.
 */
#include "engine/base/time.h"

#include <cmath>
#include <ostream>

#include "engine/base/logging.h"

namespace base {
namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000 * 1000;
constexpr int64_t kMicrosecondsPerMillisecond = 1000;

// Truncates toward zero and saturates; NaN gives 0.
int64_t SaturatedFromDouble(double value) {
  // Casting NaN or an out-of-range double to an integer is undefined, so those cases are settled
  // before the cast.
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (value >= 9223372036854775808.0) return time_internal::kInt64Max;
  if (value <= -9223372036854775808.0) return time_internal::kInt64Min;
  return static_cast<int64_t>(value);
}

int64_t ClockMicroseconds(clockid_t clock) {
  timespec ts{};
  CHECK(clock_gettime(clock, &ts) == 0);
  // Nanoseconds are cut to whole microseconds: 1 s and 2999 ns give 1000002.
  return static_cast<int64_t>(ts.tv_sec) * kMicrosecondsPerSecond + ts.tv_nsec / 1000;
}

// Whole units of a duration, truncated; infinities give the extreme of the result type.
template <typename Result>
Result InUnits(TimeDelta delta, int64_t micros_per_unit) {
  // Must come before the division, which would turn infinity into an ordinary large number that an
  // int64_t result accepts.
  if (delta.is_max()) return std::numeric_limits<Result>::max();
  if (delta.is_min()) return std::numeric_limits<Result>::min();
  int64_t units = delta.InMicroseconds() / micros_per_unit;
  // Hours and minutes can outgrow an int: the longest finite duration has about 2.56 billion
  // hours, and an int ends near 2.15 billion.
  if (units > std::numeric_limits<Result>::max()) return std::numeric_limits<Result>::max();
  if (units < std::numeric_limits<Result>::min()) return std::numeric_limits<Result>::min();
  return static_cast<Result>(units);
}

double InUnitsF(TimeDelta delta, double micros_per_unit) {
  if (delta.is_max()) return std::numeric_limits<double>::infinity();
  if (delta.is_min()) return -std::numeric_limits<double>::infinity();
  return static_cast<double>(delta.InMicroseconds()) / micros_per_unit;
}

}  // namespace

TimeDelta TimeDelta::FromSecondsD(double seconds) { return FromMicrosecondsD(seconds * kMicrosecondsPerSecond); }
TimeDelta TimeDelta::FromMillisecondsD(double ms) { return FromMicrosecondsD(ms * kMicrosecondsPerMillisecond); }
TimeDelta TimeDelta::FromMicrosecondsD(double us) { return TimeDelta(SaturatedFromDouble(us)); }

int TimeDelta::InDays() const { return InUnits<int>(*this, 24LL * 60 * 60 * kMicrosecondsPerSecond); }
int TimeDelta::InHours() const { return InUnits<int>(*this, 60LL * 60 * kMicrosecondsPerSecond); }
int TimeDelta::InMinutes() const { return InUnits<int>(*this, 60LL * kMicrosecondsPerSecond); }
int64_t TimeDelta::InSeconds() const { return InUnits<int64_t>(*this, kMicrosecondsPerSecond); }
int64_t TimeDelta::InMilliseconds() const { return InUnits<int64_t>(*this, kMicrosecondsPerMillisecond); }

int64_t TimeDelta::InMillisecondsRoundedUp() const {
  if (is_inf()) return InMilliseconds();
  // 1001 us gives 2, 1000 us gives 1 and -1500 us gives -1.
  int64_t ms = delta_ / kMicrosecondsPerMillisecond;
  // Truncation rounded negative values up already; only a positive remainder needs the extra millisecond.
  if (delta_ % kMicrosecondsPerMillisecond > 0) ++ms;
  return ms;
}

int64_t TimeDelta::InNanoseconds() const {
  if (is_inf()) return delta_;
  return time_internal::SaturatedMultiply(delta_, 1000);
}

double TimeDelta::InSecondsF() const { return InUnitsF(*this, kMicrosecondsPerSecond); }
double TimeDelta::InMillisecondsF() const { return InUnitsF(*this, kMicrosecondsPerMillisecond); }
double TimeDelta::InMicrosecondsF() const { return InUnitsF(*this, 1); }

TimeDelta TimeDelta::MultiplyByDouble(double factor) const {
  // Infinity times zero is zero here, and so is infinity times NaN, since both comparisons fail.
  if (is_inf()) return factor > 0 ? *this : factor < 0 ? -*this : TimeDelta();
  // The product is a double, so counts beyond 2^53 microseconds may lose their lowest digits.
  return TimeDelta(SaturatedFromDouble(static_cast<double>(delta_) * factor));
}

// Dividing as doubles, a zero divisor gives an infinity or NaN instead of trapping; two infinite
// durations give NaN.
double TimeDelta::operator/(TimeDelta other) const { return InMicrosecondsF() / other.InMicrosecondsF(); }

Time Time::Now() { return Time(ClockMicroseconds(CLOCK_REALTIME) + kTimeTToMicrosecondsOffset); }

Time Time::FromTimeT(time_t seconds) {
  if (seconds == 0) return Time();
  return UnixEpoch() + TimeDelta::FromSeconds(seconds);
}

time_t Time::ToTimeT() const {
  if (is_null()) return 0;
  if (is_max()) return std::numeric_limits<time_t>::max();
  if (is_min()) return std::numeric_limits<time_t>::min();
  // Truncates toward zero, so half a second before the epoch gives 0 and not -1.
  return static_cast<time_t>((*this - UnixEpoch()).InSeconds());
}

Time Time::FromTimeSpec(const timespec& ts) {
  return UnixEpoch() + TimeDelta::FromSeconds(ts.tv_sec) + TimeDelta::FromNanoseconds(ts.tv_nsec);
}

Time Time::FromSecondsSinceUnixEpoch(double seconds) {
  if (seconds == 0 || std::isnan(seconds)) return Time();
  return UnixEpoch() + TimeDelta::FromSecondsD(seconds);
}

Time Time::FromMillisecondsSinceUnixEpoch(double ms) {
  // Without this test NaN would become a zero duration and so the epoch, not the null time.
  if (std::isnan(ms)) return Time();
  return UnixEpoch() + TimeDelta::FromMillisecondsD(ms);
}

double Time::InSecondsFSinceUnixEpoch() const {
  // Without this the null time would read as -11644473600, the seconds back to 1601.
  if (is_null()) return 0;
  return (*this - UnixEpoch()).InSecondsF();
}

double Time::InMillisecondsFSinceUnixEpoch() const {
  if (is_null()) return 0;
  return (*this - UnixEpoch()).InMillisecondsF();
}

TimeTicks TimeTicks::Now() { return TimeTicks(ClockMicroseconds(CLOCK_MONOTONIC)); }

std::ostream& operator<<(std::ostream& out, TimeDelta delta) {
  if (delta.is_max()) return out << "inf";
  if (delta.is_min()) return out << "-inf";
  int64_t us = delta.InMicroseconds();
  // Picks the coarsest unit that divides evenly: 2000000 prints as 2s, 1500000 as 1500ms. Zero
  // divides evenly by both units, so it is excluded and prints as 0us.
  if (us % kMicrosecondsPerSecond == 0 && us != 0) return out << us / kMicrosecondsPerSecond << "s";
  if (us % kMicrosecondsPerMillisecond == 0 && us != 0) return out << us / kMicrosecondsPerMillisecond << "ms";
  return out << us << "us";
}

std::ostream& operator<<(std::ostream& out, Time time) {
  return out << "Time(" << time.ToDeltaSinceWindowsEpoch().InMicroseconds() << "us)";
}

std::ostream& operator<<(std::ostream& out, TimeTicks ticks) {
  return out << "TimeTicks(" << ticks.since_origin().InMicroseconds() << "us)";
}

}  // namespace base
