#pragma once

// The result of an operation that can fail in a way its caller handles: the value, or the reason it could not
// be made. A failure the caller cannot recover from is a CHECK instead.
//
//   base::Expected<Index, OpenError> ReadIndex(...) {
//     if (!record) return base::Unexpected(OpenError{OpenError::Kind::kDamaged, "no valid index record"});
//     return Index(...);
//   }
//   base::Expected<Index, OpenError> index = ReadIndex(...);
//   if (!index) return base::Unexpected(std::move(index).error());   // pass the reason on
//   Use(*index);
//
// The members are those of the standard library's expected that the tree uses, with the same names, so that
// moving to it later changes the spelling only. Reading the value of a failure, or the error of a success,
// stops the process. Expected<void, E> carries no value: success, or the reason.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/base/logging.h"

namespace base {

// The failure side of an Expected, made with base::Unexpected(error).
template <typename E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}

  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  E error_;
};

template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename T, typename E>
class Expected;

namespace internal {
template <typename U>
inline constexpr bool kIsResultType = false;
template <typename G>
inline constexpr bool kIsResultType<Unexpected<G>> = true;
template <typename T, typename E>
inline constexpr bool kIsResultType<Expected<T, E>> = true;

// What a success or a failure can be made from.
template <typename U, typename T>
concept ValueSource = std::is_constructible_v<T, U&&> && !kIsResultType<std::remove_cvref_t<U>>;
template <typename G, typename E>
concept ErrorSource = std::is_constructible_v<E, G&&>;
}  // namespace internal

template <typename T, typename E>
class [[nodiscard]] Expected {
 public:
  static_assert(!std::is_reference_v<T> && !std::is_reference_v<E>, "an expected holds values, not references");
  static_assert(!std::is_same_v<std::remove_cv_t<T>, E>, "the value and the error need types of their own");

  // A success holding `value`.
  template <internal::ValueSource<T> U = T>
  Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  // A failure.
  template <internal::ErrorSource<E> G>
  Expected(Unexpected<G> failure) : state_(std::in_place_index<1>, std::move(failure).error()) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return Value(); }
  const T& value() const& { return Value(); }
  T&& value() && { return std::move(Value()); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }
  T&& operator*() && { return std::move(Value()); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  template <typename U>
  T value_or(U&& fallback) const& {
    return has_value() ? Value() : static_cast<T>(std::forward<U>(fallback));
  }

  const E& error() const& { return Error(); }
  E&& error() && { return std::move(Error()); }

 private:
  T& Value() {
    CHECK(has_value()) << "the value of a failed result was read";
    return *std::get_if<0>(&state_);
  }
  const T& Value() const { return const_cast<Expected*>(this)->Value(); }
  E& Error() {
    CHECK(!has_value()) << "the error of a successful result was read";
    return *std::get_if<1>(&state_);
  }
  const E& Error() const { return const_cast<Expected*>(this)->Error(); }

  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Expected<void, E> {
 public:
  // A success.
  Expected() = default;
  template <internal::ErrorSource<E> G>
  Expected(Unexpected<G> failure) : error_(std::in_place, std::move(failure).error()) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  // Stops the process for a failure, as reading the value of one does.
  void value() const { CHECK(has_value()) << "a failed result was taken for a success"; }

  const E& error() const& {
    CHECK(!has_value()) << "the error of a successful result was read";
    return *error_;
  }
  E&& error() && {
    CHECK(!has_value()) << "the error of a successful result was read";
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
};

}  // namespace base
