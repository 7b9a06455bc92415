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

template <typename Signature>
class BoundMemberHolder final : public FunctionDataHolderBase {
 public:
  BoundMemberHolder(v8::Isolate* isolate, base::RepeatingCallback<Signature> callback, InvokerOptions options)
      : FunctionDataHolderBase(isolate), callback_(std::move(callback)), options_(WithCache(options)) {}

  const base::RepeatingCallback<Signature>& callback() const { return callback_; }
  const InvokerOptions& options() const { return options_; }

 private:
  ~BoundMemberHolder() override = default;

  InvokerOptions WithCache(InvokerOptions options) {
    options.receiver_class = &receiver_class_;
    return options;
  }

  const base::RepeatingCallback<Signature> callback_;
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

template <typename Signature>
struct Dispatcher;

template <typename R, typename... Params>
struct Dispatcher<R(Params...)> {
  static void Dispatch(const v8::FunctionCallbackInfo<v8::Value>& info) {
    CallArguments args(info);
    Invoke(&args, std::index_sequence_for<Params...>());
  }

  template <size_t... Indices>
  static void Invoke(CallArguments* args, std::index_sequence<Indices...>) {
    v8::Local<v8::Value> data = args->GetData();
    // Only CreateFunctionTemplate makes templates of this dispatcher, each with its holder's external as the
    // data (undefined once the isolate is going away): the full test costs every call and proves nothing more.
    CHECK(!data.IsEmpty() && !data->IsUndefined()) << "a bound member without its callback holder";
    DCHECK(data->IsExternal());
    auto* holder = static_cast<BoundMemberHolder<R(Params...)>*>(data.As<v8::External>()->Value());

    std::tuple<ArgumentHolderFor<Params>...> holders;
    // && stops at the first holder that fails, so exactly one error is pending when the call gives up, and no
    // later converter (which may run script) runs with an exception already pending.
    if (!(std::get<Indices>(holders).Take(args, holder->options(), static_cast<int>(Indices)) && ...)) return;

    // The holder's callback is const and the holder outlives the call (the function being called keeps its
    // template's data, and with it the holder, from being collected): it runs without a reference of its own.
    const base::RepeatingCallback<R(Params...)>& callback = holder->callback();
    v8::Isolate* isolate = args->isolate();
    // Where microtasks are explicit, a guard that skips its checkpoint does nothing: none is made.
    std::optional<MicrotaskGuard> microtasks;
    if (!GetProcessPolicy().explicit_microtasks) {
      microtasks.emplace(isolate, MicrotaskQueueOf(isolate, args->GetHolder()), /*skip_checkpoint=*/true,
                         v8::MicrotasksScope::kRunMicrotasks);
    }
    if constexpr (std::is_void_v<R>) {
      callback.RunUnretained(PassArgument<Params>(std::get<Indices>(holders).value())...);
    } else {
      args->Return(callback.RunUnretained(PassArgument<Params>(std::get<Indices>(holders).value())...));
    }
  }
};

}  // namespace internal

template <typename Signature>
v8::Local<v8::FunctionTemplate> CreateFunctionTemplate(v8::Isolate* isolate,
                                                       base::RepeatingCallback<Signature> callback,
                                                       InvokerOptions options = {}) {
  CHECK(!callback.is_null());
  // Owned from here on by the weak external that is the template's data.
  auto* holder = new BoundMemberHolder<Signature>(isolate, std::move(callback), options);
  return v8::FunctionTemplate::New(isolate, &internal::Dispatcher<Signature>::Dispatch, holder->GetHandle(isolate),
                                   v8::Local<v8::Signature>(), 0, v8::ConstructorBehavior::kAllow);
}

// A method of a class becomes a member whose receiver is the object, unwrapped as `type_name`'s class (the
// name appears in the receiver error; may be null). A function, lambda or repeating callback becomes a
// member that ignores the receiver.
template <typename Functor>
v8::Local<v8::FunctionTemplate> CreateMemberFunctionTemplate(v8::Isolate* isolate, Functor&& functor,
                                                             const char* type_name) {
  using Decayed = std::decay_t<Functor>;
  if constexpr (std::is_member_function_pointer_v<Decayed>) {
    return CreateFunctionTemplate(isolate, gin::internal::BindMember(functor),
                                  InvokerOptions{.holder_is_first_argument = true, .holder_type = type_name});
  } else if constexpr (gin::internal::IsRepeatingCallback<Decayed>::value) {
    return CreateFunctionTemplate(isolate, std::forward<Functor>(functor));
  } else {
    return CreateFunctionTemplate(isolate, base::BindRepeating(std::forward<Functor>(functor)));
  }
}

}  // namespace binding
