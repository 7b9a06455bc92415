#pragma once

// Integer arithmetic and conversions that saturate at the ends of the destination type instead of wrapping or
// being undefined. Geometry and layout code uses them wherever script input reaches a 32-bit coordinate.
//
//   base::saturated_cast<int>(1e12)       == INT_MAX
//   base::saturated_cast<int>(NaN)        == 0
//   base::ClampAdd(INT_MAX, 1)            == INT_MAX
//   base::ClampRound<int>(-2.5)           == -3   (halves away from zero)

#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>
#include <utility>

namespace base {

// Converts `value` to `Dst`, clamped to Dst's range. Floating-point values are truncated toward zero; NaN gives 0.
template <std::integral Dst, typename Src>
requires std::is_arithmetic_v<Src>
constexpr Dst saturated_cast(Src value) {
  using Limits = std::numeric_limits<Dst>;
  if constexpr (std::is_floating_point_v<Src>) {
    if (std::isnan(value)) return 0;
    // Compare in long double so that the limits of 64-bit types are not rounded into range.
    const long double wide = value;
    if (wide <= static_cast<long double>(Limits::min())) return Limits::min();
    if (wide >= static_cast<long double>(Limits::max())) return Limits::max();
    return static_cast<Dst>(value);
  } else {
    if (std::cmp_less(value, Limits::min())) return Limits::min();
    if (std::cmp_greater(value, Limits::max())) return Limits::max();
    return static_cast<Dst>(value);
  }
}

template <std::integral T>
constexpr T ClampAdd(T a, T b) {
  T result{};
  if (!__builtin_add_overflow(a, b, &result)) return result;
  if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  return std::numeric_limits<T>::max();
}

template <std::integral T>
constexpr T ClampSub(T a, T b) {
  T result{};
  if (!__builtin_sub_overflow(a, b, &result)) return result;
  if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
  return std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T ClampMul(T a, T b) {
  T result{};
  if (!__builtin_mul_overflow(a, b, &result)) return result;
  if constexpr (std::is_signed_v<T>)
    return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  return std::numeric_limits<T>::max();
}

// Floor, ceiling and rounding (halves away from zero) into an integer type, saturating; NaN gives 0.
template <std::integral Dst, std::floating_point Src>
constexpr Dst ClampFloor(Src value) {
  return saturated_cast<Dst>(std::floor(value));
}

template <std::integral Dst, std::floating_point Src>
constexpr Dst ClampCeil(Src value) {
  return saturated_cast<Dst>(std::ceil(value));
}

template <std::integral Dst, std::floating_point Src>
constexpr Dst ClampRound(Src value) {
  return saturated_cast<Dst>(std::round(value));
}

}  // namespace base
