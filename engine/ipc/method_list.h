#pragma once

// The methods of an interface that crosses processes, in ordinal order: the first is ordinal 1.
//
//   class Echo {
//    public:
//     class Proxy;
//     static constexpr char kName[] = "kestrane.test.Echo";
//     virtual void Say(std::string text) = 0;
//     virtual void Ask(std::string text, base::OnceCallback<void(std::string)> reply) = 0;
//     using Methods = ipc::MethodList<&Echo::Say, &Echo::Ask>;
//   };
//
// That one line, with the methods' own signatures, is the whole declaration: the proxy's Post (as for an
// in-process interface) writes the arguments out when the pipe leads to another process, and the receiving
// process reads them back by ordinal. A reply, when the method has one, is its last parameter, a
// base::OnceCallback whose parameters are the reply's values. Never reorder the list of a released build:
// both ends are the same binary, so only the order within one build matters.

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "engine/base/functional/callback.h"

namespace ipc {

template <auto... Methods>
struct MethodList {
  static constexpr uint32_t kCount = sizeof...(Methods);
};

namespace internal {

template <typename Interface>
concept CrossesProcesses = requires {
  typename Interface::Methods;
};

template <typename T>
struct IsReplyCallback : std::false_type {};
template <typename... R>
struct IsReplyCallback<base::OnceCallback<void(R...)>> : std::true_type {};

template <typename... Ts>
struct LastIsReply : std::false_type {};
template <typename T>
struct LastIsReply<T> : IsReplyCallback<T> {};
template <typename T, typename... Ts>
struct LastIsReply<T, Ts...> : LastIsReply<Ts...> {};

template <typename Method>
struct MethodTraits;
template <typename Interface, typename... Params>
struct MethodTraits<void (Interface::*)(Params...)> {
  using Args = std::tuple<std::decay_t<Params>...>;
  static constexpr size_t kArity = sizeof...(Params);
  static constexpr bool kHasReply = LastIsReply<std::decay_t<Params>...>::value;
};

// The ordinal of `method` in the interface's list, 0 when it is not there.
template <typename Interface, typename Method, auto... Methods>
uint32_t OrdinalOfIn(MethodList<Methods...>, Method method) {
  uint32_t ordinal = 0;
  uint32_t position = 0;
  (
      [&] {
        ++position;
        if constexpr (std::is_same_v<decltype(Methods), Method>) {
          if (ordinal == 0 && Methods == method) ordinal = position;
        }
      }(),
      ...);
  return ordinal;
}

template <typename Interface, typename Method>
uint32_t OrdinalOf(Method method) {
  return OrdinalOfIn<Interface>(typename Interface::Methods{}, method);
}

}  // namespace internal
}  // namespace ipc
