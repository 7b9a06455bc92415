#pragma once

// Native callbacks handed to scripts as functions: the completion callback of a request, the answer to a
// prompt, the setter through which the start-up script hands over a value.
//
//   // The callback reads the script's arguments itself.
//   v8::Local<v8::Function> done = binding::CreateFunctionFromCallback(
//       isolate, base::BindRepeating(&OnDone), /*one_time=*/true);
//   // The script's arguments are converted to the callback's parameters.
//   v8::Local<v8::Function> reply = binding::WrapNativeCallback(isolate, base::BindRepeating(&OnReply));
//   binding::ConvertToScript(isolate, std::move(once_callback));   // the same for a once callback
//
// A one-time function accepts one call: every later call throws "One-time function was called more than once"
// and never reaches native code. Its callback is released right after that call, or, when it is never
// called, once the function has been collected (or the isolate goes away) without running.
//
// Each translated function calls the isolate's one shared native function (a bound member of the runtime's
// own family) with two leading arguments in front of its own, as Function.prototype.bind would attach them:
// an external value that holds the callback's record, and the function's options object ({oneTime: true}
// for a one-time function, which also gets the own property "called" on the first call). The leading values
// are attached natively, so no script ever sees them or the shared function.

#include <v8.h>

#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "src/binding/argument_holder.h"
#include "src/binding/call_arguments.h"
#include "src/binding/converter.h"
#include "src/binding/invoker_options.h"

namespace binding {

// The error a one-time function throws on its second call.
inline constexpr char kOneTimeFunctionCalledTwiceMessage[] = "One-time function was called more than once";

// A callback that takes the translated function's arguments from the call: they start at the list's next
// index.
using TranslatedCallback = base::RepeatingCallback<void(CallArguments*)>;

// A new script function, in the isolate's current context, that runs `callback` on each call (only on the
// first with `one_time`).
v8::Local<v8::Function> CreateFunctionFromCallback(v8::Isolate* isolate, TranslatedCallback callback, bool one_time);

// The native side of the shared function: `external` holds the callback's record, `options` the function's
// options object, and `args` the call, positioned after those two.
void CallTranslatedCallback(v8::Local<v8::External> external, v8::Local<v8::Object> options, CallArguments* args);

namespace internal {

// Takes the callback's parameters from the translated function's arguments, as a bound member takes them
// (see argument_holder.h): the first that cannot be taken throws its error, and the callback does not run.
template <typename Signature>
struct TranslatedInvoker;

template <typename R, typename... Params>
struct TranslatedInvoker<R(Params...)> {
  static void Run(const base::RepeatingCallback<R(Params...)>& callback, CallArguments* args) {
    Invoke(callback, args, std::index_sequence_for<Params...>());
  }

  template <size_t... Indices>
  static void Invoke(const base::RepeatingCallback<R(Params...)>& callback, CallArguments* args,
                     std::index_sequence<Indices...>) {
    std::tuple<ArgumentHolderFor<Params>...> holders;
    const InvokerOptions options;
    if (!(std::get<Indices>(holders).Take(args, options, static_cast<int>(Indices)) && ...)) return;
    if constexpr (std::is_void_v<R>) {
      callback.Run(static_cast<Params&&>(std::get<Indices>(holders).value())...);
    } else {
      args->Return(callback.Run(static_cast<Params&&>(std::get<Indices>(holders).value())...));
    }
  }
};

}  // namespace internal

// Translates `callback` into a one-time function whose arguments are converted to its parameters with
// binding::Converter; a non-void result becomes the function's result.
template <typename Signature>
v8::Local<v8::Function> WrapNativeCallback(v8::Isolate* isolate, base::RepeatingCallback<Signature> callback) {
  CHECK(!callback.is_null());
  return CreateFunctionFromCallback(
      isolate, base::BindRepeating(&internal::TranslatedInvoker<Signature>::Run, std::move(callback)),
      /*one_time=*/true);
}

// A native once callback crosses as a one-time function (towards script only).
template <typename R, typename... Params>
struct Converter<base::OnceCallback<R(Params...)>> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, base::OnceCallback<R(Params...)> callback) {
    if (callback.is_null()) return v8::Null(isolate);
    // The holder's callback becomes null once it has run: a one-time function cannot run it twice, and the
    // check keeps it so should the function ever be called again anyway.
    struct OnceHolder {
      base::OnceCallback<R(Params...)> callback;
    };
    base::RepeatingCallback<R(Params...)> repeating = base::BindRepeating(
        [](OnceHolder* holder, Params... params) -> R {
          CHECK(!holder->callback.is_null()) << "a once callback ran twice";
          return std::move(holder->callback).Run(std::forward<Params>(params)...);
        },
        base::Owned(new OnceHolder{std::move(callback)}));
    return WrapNativeCallback(isolate, std::move(repeating));
  }
};

}  // namespace binding
