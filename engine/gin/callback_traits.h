#pragma once

// What the two families of bound members (this library's and the runtime's own) share about turning native
// functions into callbacks and parameters into converted values.

#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"

namespace gin::internal {

// What a parameter is converted into: the plain type for values and references, the non-const pointer for
// pointers (a const method's receiver is still unwrapped as T*).
template <typename Param>
struct StoredArgument {
  using Type = std::remove_cvref_t<Param>;
};
template <typename T>
struct StoredArgument<T*> {
  using Type = std::remove_const_t<T>*;
};
template <typename T>
struct StoredArgument<T* const> : StoredArgument<T*> {};
template <typename Param>
using StoredArgumentType = typename StoredArgument<Param>::Type;

// Methods as callbacks whose first parameter is the object.
template <typename R, typename T, typename... Params>
base::RepeatingCallback<R(T*, Params...)> BindMember(R (T::*method)(Params...)) {
  return base::BindRepeating(
      [method](T* self, Params... params) -> R { return (self->*method)(std::forward<Params>(params)...); });
}
template <typename R, typename T, typename... Params>
base::RepeatingCallback<R(T*, Params...)> BindMember(R (T::*method)(Params...) const) {
  return base::BindRepeating(
      [method](T* self, Params... params) -> R { return (self->*method)(std::forward<Params>(params)...); });
}

template <typename T>
struct IsRepeatingCallback : std::false_type {};
template <typename Signature>
struct IsRepeatingCallback<base::RepeatingCallback<Signature>> : std::true_type {};

}  // namespace gin::internal
