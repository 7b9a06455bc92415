#pragma once

// Script functions backed by native callbacks: the members of the runtime's modules and classes.
//
//   // A member of a wrapped class: the receiver becomes `this` of the method, unwrapped as a Window.
//   binding::CreateMemberFunctionTemplate(isolate, &Window::SetTitle, "BaseWindow");
//   // A module function: no receiver.
//   binding::CreateMemberFunctionTemplate(isolate, &GetVersion, nullptr);
//   // Any repeating callback, with explicit options.
//   binding::CreateFunctionTemplate(isolate, base::BindRepeating(&Show), {.holder_is_first_argument = true});
//
// The same templates serve as methods, getters (no script arguments) and setters (one). Each call takes the
// callback's parameters in order (see argument_holder.h) and stops at the first one that cannot be taken:
// exactly that parameter's error is thrown and the native side does not run. Otherwise the callback runs
// inside a binding::MicrotaskGuard (no checkpoint of its own) and its result, converted with
// binding::Converter, becomes the call's result. The functions may be called with `new`.

#include <v8.h>

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/gin/callback_traits.h"
#include "src/binding/argument_holder.h"
#include "src/binding/call_arguments.h"
#include "src/binding/function_data_holder.h"
#include "src/binding/invoker_options.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/process_policy.h"
#include "src/binding/receiver_class_cache.h"

namespace binding {

// How a member's holder runs its native side. Methods and functions are called directly; anything else goes
// through a repeating callback, whose bound state costs two indirect calls more.
template <typename Signature>
struct CallbackCaller {
  base::RepeatingCallback<Signature> callback;
  template <typename... Args>
  decltype(auto) operator()(Args&&... args) const {
    // The callback is const and its holder outlives the call (the function being called keeps its
    // template's data, and with it the holder, from being collected): it runs without a reference of its own.
    return callback.RunUnretained(std::forward<Args>(args)...);
  }
};
template <typename Function>
struct FunctionCaller {
  Function* function;
  template <typename... Args>
  decltype(auto) operator()(Args&&... args) const {
    return function(std::forward<Args>(args)...);
  }
};
template <typename Method>
struct MethodCaller {
  Method method;
  template <typename T, typename... Args>
  decltype(auto) operator()(T* self, Args&&... args) const {
    return (self->*method)(std::forward<Args>(args)...);
  }
};

template <typename Signature, typename Caller = CallbackCaller<Signature>>
class BoundMemberHolder final : public FunctionDataHolderBase {
 public:
  BoundMemberHolder(v8::Isolate* isolate, Caller caller, InvokerOptions options)
      : FunctionDataHolderBase(isolate), caller_(std::move(caller)), options_(WithCache(options)) {}

  const Caller& caller() const { return caller_; }
  const InvokerOptions& options() const { return options_; }

 private:
  ~BoundMemberHolder() override = default;
  void ReleaseHandles() override { receiver_class_.Reset(); }

  InvokerOptions WithCache(InvokerOptions options) {
    options.receiver_class = &receiver_class_;
    return options;
  }

  const Caller caller_;
  // Before options_, which points to it.
  ReceiverClassCache receiver_class_;
  const InvokerOptions options_;
};

namespace internal {

// Hands a converted value to the callback: by-value parameters get it moved in, references bind to it, and a
// stored T* turns into the const T* a parameter may ask for.
template <typename Param, typename Stored>
decltype(auto) PassArgument(Stored&& stored) {
  if constexpr (std::is_pointer_v<std::remove_cvref_t<Param>>) {
    return static_cast<std::remove_cvref_t<Param>>(stored);
  } else {
    return static_cast<Param&&>(stored);
  }
}

// The queue of the context the receiver was made in (the current context's for an object without one), for
// the guard of a call on it where microtasks are not explicit (see process_policy.h).
v8::MicrotaskQueue* MicrotaskQueueOf(v8::Isolate* isolate, v8::Local<v8::Object> holder);

// A method's parameters as a member's: the object first.
template <typename Method>
struct MethodSignature;
template <typename R, typename T, typename... Params>
struct MethodSignature<R (T::*)(Params...)> {
  using Type = R(T*, Params...);
};
template <typename R, typename T, typename... Params>
struct MethodSignature<R (T::*)(Params...) const> {
  using Type = R(T*, Params...);
};

// A function's parameters, whether or not it may throw.
template <typename Function>
struct FunctionSignature;
template <typename R, typename... Params>
struct FunctionSignature<R (*)(Params...)> {
  using Type = R(Params...);
};
template <typename R, typename... Params>
struct FunctionSignature<R (*)(Params...) noexcept> {
  using Type = R(Params...);
};

// Stops the process: a member called without its callback holder.
void CallOfMemberWithoutHolder(const v8::FunctionCallbackInfo<v8::Value>& info);

// Whether a member's native side takes the receiver first, when its kind of caller decides it: a method
// always, a free function never; a repeating callback by its options.
template <typename Caller>
inline constexpr std::optional<bool> kTakesReceiverFirst = std::nullopt;
template <typename Function>
inline constexpr std::optional<bool> kTakesReceiverFirst<FunctionCaller<Function>> = false;
template <typename Method>
inline constexpr std::optional<bool> kTakesReceiverFirst<MethodCaller<Method>> = true;

// The script argument each holder reads, in order: the receiver and the holders that read none leave the
// next position to the holder after them.
template <bool kReceiverFirst, typename... Holders>
constexpr std::array<int, sizeof...(Holders)> ScriptArgumentPositions() {
  const std::array<bool, sizeof...(Holders)> reads = {kHolderReadsScriptArgument<Holders>...};
  std::array<int, sizeof...(Holders)> positions{};
  int next = 0;
  for (size_t i = 0; i < reads.size(); ++i) {
    positions[i] = next;
    if (reads[i] && !(kReceiverFirst && i == 0)) ++next;
  }
  return positions;
}

// Whether the holders take everything from the engine's call record, without an argument list.
template <bool kReceiverFirst, typename FirstHolder, typename... OtherHolders>
constexpr bool TakeWithoutArgumentList() {
  const bool others = (TakesArgumentAtPosition<OtherHolders> && ...);
  if constexpr (kReceiverFirst) {
    return TakesReceiverDirectly<FirstHolder> && others;
  } else {
    return TakesArgumentAtPosition<FirstHolder> && others;
  }
}

// Sets the call's result, converted with binding::Converter; a value that does not convert leaves it
// undefined, as CallArguments::Return does.
template <typename T>
void SetCallResult(const v8::FunctionCallbackInfo<v8::Value>& info, const T& value) {
  v8::Local<v8::Value> result = Converter<T>::ToScript(info.GetIsolate(), value);
  if (!result.IsEmpty()) info.GetReturnValue().Set(result);
}

template <typename Signature, typename Caller>
struct Dispatcher;

template <typename R, typename... Params, typename Caller>
struct Dispatcher<R(Params...), Caller> {
  using Holder = BoundMemberHolder<R(Params...), Caller>;
  using Holders = std::tuple<ArgumentHolderFor<Params>...>;

  // When it is known here whether the receiver comes first and no parameter takes the argument list, every
  // parameter's script argument is at a position known here too: the arguments are read there, with no
  // list to keep.
  static constexpr bool kReadsByPosition = [] {
    if constexpr (!kTakesReceiverFirst<Caller>.has_value() || sizeof...(Params) == 0) {
      return kTakesReceiverFirst<Caller>.has_value();
    } else {
      return TakeWithoutArgumentList<*kTakesReceiverFirst<Caller>, ArgumentHolderFor<Params>...>();
    }
  }();

  static void Dispatch(const v8::FunctionCallbackInfo<v8::Value>& info) {
    // Only MakeFunctionTemplate makes templates of this dispatcher, each with its holder's external as the
    // data, so the data is read without a test.
    auto* holder = static_cast<Holder*>(info.Data().template As<v8::External>()->Value());
    if constexpr (kReadsByPosition) {
      TakeByPositionAndRun(info, holder, std::index_sequence_for<Params...>());
    } else {
      CallArguments args(info);
      TakeAndRun(&args, info, holder, std::index_sequence_for<Params...>());
    }
  }

  // Both are inlined into Dispatch, which does nothing else: a call of its own costs a bound member a frame
  // per call. && stops at the first holder that fails, so exactly one error is pending when the call gives
  // up, and no later converter (which may run script) runs with an exception already pending.
  template <size_t... Indices>
  [[gnu::always_inline]] static void TakeAndRun([[maybe_unused]] CallArguments* args,
                                                const v8::FunctionCallbackInfo<v8::Value>& info, Holder* holder,
                                                std::index_sequence<Indices...>) {
    Holders holders;
    if (!(std::get<Indices>(holders).Take(args, holder->options(), static_cast<int>(Indices)) && ...)) return;
    Run(info, holder->caller(), holders, std::index_sequence<Indices...>());
  }
  template <size_t... Indices>
  [[gnu::always_inline]] static void TakeByPositionAndRun(const v8::FunctionCallbackInfo<v8::Value>& info,
                                                          Holder* holder, std::index_sequence<Indices...>) {
    Holders holders;
    if (!(TakeByPosition<Indices>(info, holder->options(), holders) && ...)) return;
    Run(info, holder->caller(), holders, std::index_sequence<Indices...>());
  }
  template <size_t kIndex>
  [[gnu::always_inline]] static bool TakeByPosition(const v8::FunctionCallbackInfo<v8::Value>& info,
                                                    const InvokerOptions& options, Holders& holders) {
    constexpr bool kReceiverFirst = *kTakesReceiverFirst<Caller>;
    if constexpr (kReceiverFirst && kIndex == 0) {
      return std::get<0>(holders).TakeReceiver(info.GetIsolate(), info.This(), options);
    } else {
      constexpr int kPosition = ScriptArgumentPositions<kReceiverFirst, ArgumentHolderFor<Params>...>()[kIndex];
      return std::get<kIndex>(holders).TakeAt(info, kPosition);
    }
  }

  // Runs the native side on the arguments taken; its result becomes the call's.
  template <size_t... Indices>
  [[gnu::always_inline]] static void Run(const v8::FunctionCallbackInfo<v8::Value>& info, const Caller& caller,
                                         Holders& holders, std::index_sequence<Indices...>) {
    // Where microtasks are explicit, a guard that skips its checkpoint does nothing: none is made.
    if (GetProcessPolicy().explicit_microtasks)
      return RunUnguarded(info, caller, holders, std::index_sequence<Indices...>());
    v8::Isolate* isolate = info.GetIsolate();
    MicrotaskGuard microtasks(isolate, MicrotaskQueueOf(isolate, info.Holder()), /*skip_checkpoint=*/true,
                              v8::MicrotasksScope::kRunMicrotasks);
    RunUnguarded(info, caller, holders, std::index_sequence<Indices...>());
  }
  template <size_t... Indices>
  [[gnu::always_inline]] static void RunUnguarded(const v8::FunctionCallbackInfo<v8::Value>& info, const Caller& caller,
                                                  Holders& holders, std::index_sequence<Indices...>) {
    if constexpr (std::is_void_v<R>) {
      caller(PassArgument<Params>(std::get<Indices>(holders).value())...);
    } else {
      SetCallResult(info, caller(PassArgument<Params>(std::get<Indices>(holders).value())...));
    }
  }
};

// The template of a member whose native side `caller` runs with the parameters of `Signature`.
template <typename Signature, typename Caller>
v8::Local<v8::FunctionTemplate> MakeFunctionTemplate(v8::Isolate* isolate, Caller caller, InvokerOptions options) {
  // Owned from here on by the weak external that is the template's data.
  auto* holder = new BoundMemberHolder<Signature, Caller>(isolate, std::move(caller), options);
  v8::Local<v8::External> data = holder->GetHandle(isolate);
  // A member made while the isolate is going away has no callback to run: calling it is a fault.
  v8::FunctionCallback dispatch =
      data.IsEmpty() ? &CallOfMemberWithoutHolder : &Dispatcher<Signature, Caller>::Dispatch;
  return v8::FunctionTemplate::New(isolate, dispatch, data, v8::Local<v8::Signature>(), 0,
                                   v8::ConstructorBehavior::kAllow);
}

}  // namespace internal

template <typename Signature>
v8::Local<v8::FunctionTemplate> CreateFunctionTemplate(v8::Isolate* isolate,
                                                       base::RepeatingCallback<Signature> callback,
                                                       InvokerOptions options = {}) {
  CHECK(!callback.is_null());
  return internal::MakeFunctionTemplate<Signature>(isolate, CallbackCaller<Signature>{std::move(callback)}, options);
}

// A method of a class becomes a member whose receiver is the object, unwrapped as `type_name`'s class (the
// name appears in the receiver error; may be null). A function, lambda or repeating callback becomes a
// member that ignores the receiver.
template <typename Functor>
v8::Local<v8::FunctionTemplate> CreateMemberFunctionTemplate(v8::Isolate* isolate, Functor&& functor,
                                                             const char* type_name) {
  using Decayed = std::decay_t<Functor>;
  if constexpr (std::is_member_function_pointer_v<Decayed>) {
    CHECK(functor);
    using Signature = typename internal::MethodSignature<Decayed>::Type;
    return internal::MakeFunctionTemplate<Signature>(
        isolate, MethodCaller<Decayed>{functor},
        InvokerOptions{.holder_is_first_argument = true, .holder_type = type_name});
  } else if constexpr (std::is_pointer_v<Decayed> && std::is_function_v<std::remove_pointer_t<Decayed>>) {
    CHECK(functor);
    using Signature = typename internal::FunctionSignature<Decayed>::Type;
    return internal::MakeFunctionTemplate<Signature>(isolate, FunctionCaller<Signature>{functor}, InvokerOptions{});
  } else if constexpr (gin::internal::IsRepeatingCallback<Decayed>::value) {
    return CreateFunctionTemplate(isolate, std::forward<Functor>(functor));
  } else {
    return CreateFunctionTemplate(isolate, base::BindRepeating(std::forward<Functor>(functor)));
  }
}

}  // namespace binding
