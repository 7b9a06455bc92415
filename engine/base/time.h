#pragma once

// Durations, wall-clock times and monotonic times, all counted in microseconds.
//
// TimeDelta::Max()/Min() stand for +/- infinity: they stay infinite through arithmetic, and finite results that
// would overflow saturate to them. Time counts microseconds since 1601-01-01 00:00 UTC; 0 is the null time
// ("unknown"), Time::Max()/Min() are the end and the beginning of time. TimeTicks is a monotonic clock with
// an arbitrary origin, for measuring intervals and scheduling.

#include <compare>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <limits>
#include <type_traits>

namespace base {

class Time;
class TimeTicks;

namespace time_internal {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

constexpr int64_t SaturatedMultiply(int64_t value, int64_t factor) {
  int64_t result = 0;
  if (__builtin_mul_overflow(value, factor, &result)) return (value < 0) != (factor < 0) ? kInt64Min : kInt64Max;
  return result;
}

constexpr int64_t SaturatedAdd(int64_t a, int64_t b) {
  int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) return b < 0 ? kInt64Min : kInt64Max;
  return result;
}

}  // namespace time_internal

class TimeDelta {
 public:
  constexpr TimeDelta() = default;

  static constexpr TimeDelta FromDays(int64_t days) { return FromUnits(days, 24LL * 60 * 60 * 1000 * 1000); }
  static constexpr TimeDelta FromHours(int64_t hours) { return FromUnits(hours, 60LL * 60 * 1000 * 1000); }
  static constexpr TimeDelta FromMinutes(int64_t minutes) { return FromUnits(minutes, 60LL * 1000 * 1000); }
  static constexpr TimeDelta FromSeconds(int64_t seconds) { return FromUnits(seconds, 1000 * 1000); }
  static constexpr TimeDelta FromMilliseconds(int64_t ms) { return FromUnits(ms, 1000); }
  static constexpr TimeDelta FromMicroseconds(int64_t us) { return TimeDelta(us); }
  // Truncates toward zero.
  static constexpr TimeDelta FromNanoseconds(int64_t ns) { return TimeDelta(ns / 1000); }
  // Fractions are kept to the microsecond (truncated); infinities and out-of-range values saturate, NaN is 0.
  static TimeDelta FromSecondsD(double seconds);
  static TimeDelta FromMillisecondsD(double ms);
  static TimeDelta FromMicrosecondsD(double us);

  static constexpr TimeDelta Max() { return TimeDelta(time_internal::kInt64Max); }
  static constexpr TimeDelta Min() { return TimeDelta(time_internal::kInt64Min); }

  constexpr bool is_zero() const { return delta_ == 0; }
  constexpr bool is_positive() const { return delta_ > 0; }
  constexpr bool is_negative() const { return delta_ < 0; }
  constexpr bool is_max() const { return delta_ == time_internal::kInt64Max; }
  constexpr bool is_min() const { return delta_ == time_internal::kInt64Min; }
  constexpr bool is_inf() const { return is_max() || is_min(); }

  // Whole units, truncated toward zero; infinities give the extreme integer of the same sign.
  int InDays() const;
  int InHours() const;
  int InMinutes() const;
  int64_t InSeconds() const;
  int64_t InMilliseconds() const;
  int64_t InMillisecondsRoundedUp() const;
  constexpr int64_t InMicroseconds() const { return delta_; }
  int64_t InNanoseconds() const;
  // Infinities give +/- infinity.
  double InSecondsF() const;
  double InMillisecondsF() const;
  double InMicrosecondsF() const;

  constexpr TimeDelta operator-() const {
    if (is_min()) return Max();
    if (is_max()) return Min();
    return TimeDelta(-delta_);
  }
  // An infinite operand wins; adding opposite infinities has no meaningful answer and keeps the left one.
  constexpr TimeDelta operator+(TimeDelta other) const {
    if (is_inf()) return *this;
    if (other.is_inf()) return other;
    return TimeDelta(time_internal::SaturatedAdd(delta_, other.delta_));
  }
  constexpr TimeDelta operator-(TimeDelta other) const { return *this + -other; }
  template <typename T>
  requires std::is_integral_v<T>
  constexpr TimeDelta operator*(T factor) const {
    if (is_inf()) return factor > 0 ? *this : factor < 0 ? -*this : TimeDelta();
    return TimeDelta(time_internal::SaturatedMultiply(delta_, static_cast<int64_t>(factor)));
  }
  template <typename T>
  requires std::is_floating_point_v<T> TimeDelta operator*(T factor) const {
    return MultiplyByDouble(static_cast<double>(factor));
  }
  // Division by zero saturates by the sign of the dividend (0 / 0 is 0).
  constexpr TimeDelta operator/(int64_t divisor) const {
    if (divisor == 0) return delta_ > 0 ? Max() : delta_ < 0 ? Min() : TimeDelta();
    if (is_inf()) return divisor > 0 ? *this : -*this;
    if (delta_ == time_internal::kInt64Min && divisor == -1) return Max();
    return TimeDelta(delta_ / divisor);
  }
  // The ratio of two durations.
  double operator/(TimeDelta other) const;

  constexpr TimeDelta& operator+=(TimeDelta other) { return *this = *this + other; }
  constexpr TimeDelta& operator-=(TimeDelta other) { return *this = *this - other; }
  constexpr TimeDelta& operator*=(int64_t factor) { return *this = *this * factor; }
  constexpr TimeDelta& operator/=(int64_t divisor) { return *this = *this / divisor; }

  constexpr auto operator<=>(const TimeDelta&) const = default;

 private:
  friend class Time;
  friend class TimeTicks;

  explicit constexpr TimeDelta(int64_t delta) : delta_(delta) {}

  TimeDelta MultiplyByDouble(double factor) const;

  static constexpr TimeDelta FromUnits(int64_t count, int64_t micros_per_unit) {
    return TimeDelta(time_internal::SaturatedMultiply(count, micros_per_unit));
  }

  int64_t delta_ = 0;
};

template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta operator*(T factor, TimeDelta delta) { return delta * factor; }

namespace time_internal {

// The arithmetic shared by Time and TimeTicks: a point plus a duration, with the same infinity rules.
constexpr int64_t AddToPoint(int64_t point, TimeDelta delta) {
  if (point == kInt64Max || point == kInt64Min) return point;
  if (delta.is_inf()) return delta.InMicroseconds();
  return SaturatedAdd(point, delta.InMicroseconds());
}

constexpr TimeDelta PointDifference(int64_t a, int64_t b) {
  return TimeDelta::FromMicroseconds(a) - TimeDelta::FromMicroseconds(b);
}

}  // namespace time_internal

class Time {
 public:
  // Microseconds from 1601-01-01 to 1970-01-01.
  static constexpr int64_t kTimeTToMicrosecondsOffset = 11644473600000000LL;

  constexpr Time() = default;

  static Time Now();
  static constexpr Time UnixEpoch() { return Time(kTimeTToMicrosecondsOffset); }
  static constexpr Time Max() { return Time(time_internal::kInt64Max); }
  static constexpr Time Min() { return Time(time_internal::kInt64Min); }

  constexpr bool is_null() const { return us_ == 0; }
  constexpr bool is_max() const { return us_ == time_internal::kInt64Max; }
  constexpr bool is_min() const { return us_ == time_internal::kInt64Min; }
  constexpr bool is_inf() const { return is_max() || is_min(); }

  static constexpr Time FromDeltaSinceWindowsEpoch(TimeDelta delta) { return Time(delta.InMicroseconds()); }
  constexpr TimeDelta ToDeltaSinceWindowsEpoch() const { return TimeDelta::FromMicroseconds(us_); }

  // 0 stays the null time both ways, as file systems use it for "unknown".
  static Time FromTimeT(time_t seconds);
  time_t ToTimeT() const;
  static Time FromTimeSpec(const timespec& ts);

  // Seconds since the Unix epoch with fractions. 0 and NaN give the null time, +/- infinity give Max/Min,
  // values beyond the range saturate.
  static Time FromSecondsSinceUnixEpoch(double seconds);
  // Milliseconds since the Unix epoch, as script dates count them: 0 is the epoch itself (not null), NaN gives
  // the null time, +/- infinity give Max/Min.
  static Time FromMillisecondsSinceUnixEpoch(double ms);
  // The null time gives 0, Max +infinity and Min -infinity (also when the shift to the Unix epoch underflows).
  double InSecondsFSinceUnixEpoch() const;
  double InMillisecondsFSinceUnixEpoch() const;

  constexpr Time operator+(TimeDelta delta) const { return Time(time_internal::AddToPoint(us_, delta)); }
  constexpr Time operator-(TimeDelta delta) const { return Time(time_internal::AddToPoint(us_, -delta)); }
  constexpr TimeDelta operator-(Time other) const { return time_internal::PointDifference(us_, other.us_); }
  constexpr Time& operator+=(TimeDelta delta) { return *this = *this + delta; }
  constexpr Time& operator-=(TimeDelta delta) { return *this = *this - delta; }

  constexpr auto operator<=>(const Time&) const = default;

 private:
  explicit constexpr Time(int64_t us) : us_(us) {}

  int64_t us_ = 0;
};

class TimeTicks {
 public:
  // The null tick count, before any real one.
  constexpr TimeTicks() = default;

  // CLOCK_MONOTONIC: never goes backwards, does not count while the machine sleeps.
  static TimeTicks Now();
  static constexpr TimeTicks Max() { return TimeTicks(time_internal::kInt64Max); }
  static constexpr TimeTicks Min() { return TimeTicks(time_internal::kInt64Min); }

  constexpr bool is_null() const { return us_ == 0; }
  constexpr bool is_max() const { return us_ == time_internal::kInt64Max; }
  constexpr bool is_min() const { return us_ == time_internal::kInt64Min; }
  constexpr bool is_inf() const { return is_max() || is_min(); }

  // The distance from the clock's origin.
  constexpr TimeDelta since_origin() const { return TimeDelta::FromMicroseconds(us_); }

  constexpr TimeTicks operator+(TimeDelta delta) const { return TimeTicks(time_internal::AddToPoint(us_, delta)); }
  constexpr TimeTicks operator-(TimeDelta delta) const { return TimeTicks(time_internal::AddToPoint(us_, -delta)); }
  constexpr TimeDelta operator-(TimeTicks other) const { return time_internal::PointDifference(us_, other.us_); }
  constexpr TimeTicks& operator+=(TimeDelta delta) { return *this = *this + delta; }
  constexpr TimeTicks& operator-=(TimeDelta delta) { return *this = *this - delta; }

  constexpr auto operator<=>(const TimeTicks&) const = default;

 private:
  explicit constexpr TimeTicks(int64_t us) : us_(us) {}

  int64_t us_ = 0;
};

// For logs and failed checks: "2s", "1500ms", "12us", "inf"; times as their microsecond count.
std::ostream& operator<<(std::ostream& out, TimeDelta delta);
std::ostream& operator<<(std::ostream& out, Time time);
std::ostream& operator<<(std::ostream& out, TimeTicks ticks);

}  // namespace base
