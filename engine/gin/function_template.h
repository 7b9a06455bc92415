#pragma once

// Script functions backed by native callbacks.
//
//   v8::Local<v8::FunctionTemplate> add = gin::CreateFunctionTemplate(isolate, base::BindRepeating(&Add));
//
// The callback's parameters are filled in order from the call: v8::Isolate* and gin::Arguments* take the
// call itself, every other parameter takes the next script argument through its Converter. With
// holder_is_first_argument the first parameter takes the call's receiver instead (members of wrapped
// classes). Conversion stops at the first argument that does not fit: that argument's error is thrown and the
// callback does not run. A non-void result becomes the call's result. These functions refuse `new`.

#include <v8.h>

#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/gin/arguments.h"
#include "engine/gin/callback_traits.h"
#include "engine/gin/per_isolate_data.h"

namespace gin {

struct InvokerOptions {
  // The callback's first parameter is the call's receiver (a member of a wrapped class).
  bool holder_is_first_argument = false;
  // The receiver's class, named in the error for a receiver of another class. May be null.
  const char* holder_type = nullptr;
};

// Throws the TypeError for a call whose receiver is not an object of the class `type_name` (may be null).
void ThrowReceiverError(v8::Isolate* isolate, const char* type_name);

// Keeps a function template's callback alive for as long as the template may be called. The template's data
// is a weak external wrapping the holder; the holder is deleted after that external is collected (second
// weak pass), or once the isolate has been disposed.
class CallbackHolderBase : private PerIsolateData::DisposeObserver {
 public:
  CallbackHolderBase(const CallbackHolderBase&) = delete;
  CallbackHolderBase& operator=(const CallbackHolderBase&) = delete;

  // The external wrapping this holder; empty once the isolate is about to be disposed.
  v8::Local<v8::External> GetHandle(v8::Isolate* isolate);

 protected:
  explicit CallbackHolderBase(v8::Isolate* isolate);
  ~CallbackHolderBase() override;

 private:
  static void OnFirstWeakPass(const v8::WeakCallbackInfo<CallbackHolderBase>& info);
  static void OnSecondWeakPass(const v8::WeakCallbackInfo<CallbackHolderBase>& info);
  void OnIsolateWillBeDisposed() override;
  void OnIsolateDisposed() override;

  v8::Global<v8::External> handle_;
};

template <typename Signature>
class CallbackHolder : public CallbackHolderBase {
 public:
  CallbackHolder(v8::Isolate* isolate, base::RepeatingCallback<Signature> callback, InvokerOptions options)
      : CallbackHolderBase(isolate), callback_(std::move(callback)), options_(options) {}

  const base::RepeatingCallback<Signature>& callback() const { return callback_; }
  const InvokerOptions& options() const { return options_; }

 private:
  ~CallbackHolder() override = default;

  const base::RepeatingCallback<Signature> callback_;
  const InvokerOptions options_;
};

namespace internal {

template <typename Stored>
bool TakeArgument(Arguments* args, const InvokerOptions& options, bool is_first, Stored* out) {
  if constexpr (std::is_same_v<Stored, v8::Isolate*>) {
    *out = args->isolate();
    return true;
  } else if constexpr (std::is_same_v<Stored, Arguments*>) {
    *out = args;
    return true;
  } else {
    if (is_first && options.holder_is_first_argument) {
      if (Converter<Stored>::FromV8(args->isolate(), args->GetReceiver(), out)) return true;
      ThrowReceiverError(args->isolate(), options.holder_type);
      return false;
    }
    if (args->GetNext(out)) return true;
    args->ThrowError();
    return false;
  }
}

template <typename Signature>
struct Dispatcher;

template <typename R, typename... Params>
struct Dispatcher<R(Params...)> {
  static void DispatchToCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    Arguments args(info);
    v8::Local<v8::Value> data = args.GetData();
    CHECK(!data.IsEmpty() && data->IsExternal()) << "a bound function without its callback holder";
    auto* holder = static_cast<CallbackHolder<R(Params...)>*>(data.As<v8::External>()->Value());
    Invoke(&args, holder, std::index_sequence_for<Params...>());
  }

  template <size_t... Indices>
  static void Invoke(Arguments* args, CallbackHolder<R(Params...)>* holder, std::index_sequence<Indices...>) {
    std::tuple<StoredArgumentType<Params>...> values;
    // && stops at the first argument that fails, so exactly one error is pending when the call gives up.
    if (!(TakeArgument(args, holder->options(), Indices == 0, &std::get<Indices>(values)) && ...)) return;
    // A copy holds a reference on the bound state while it runs, whatever the callback does to the holder.
    // The casts move by-value arguments in and turn a stored T* into the const T* a const method takes.
    base::RepeatingCallback<R(Params...)> callback = holder->callback();
    if constexpr (std::is_void_v<R>) {
      callback.Run(static_cast<Params&&>(std::get<Indices>(values))...);
    } else {
      args->Return(callback.Run(static_cast<Params&&>(std::get<Indices>(values))...));
    }
  }
};

}  // namespace internal

template <typename Signature>
v8::Local<v8::FunctionTemplate> CreateFunctionTemplate(v8::Isolate* isolate,
                                                       base::RepeatingCallback<Signature> callback,
                                                       InvokerOptions options = {}) {
  CHECK(!callback.is_null());
  auto* holder = new CallbackHolder<Signature>(isolate, std::move(callback), options);
  return v8::FunctionTemplate::New(isolate, &internal::Dispatcher<Signature>::DispatchToCallback,
                                   holder->GetHandle(isolate), v8::Local<v8::Signature>(), 0,
                                   v8::ConstructorBehavior::kThrow);
}

// A function template from whatever a class binds as a member: a method (the receiver becomes the object,
// unwrapped as `type_name`'s class), or a function, lambda or repeating callback (no receiver).
template <typename Functor>
v8::Local<v8::FunctionTemplate> CreateMemberFunctionTemplate(v8::Isolate* isolate, Functor&& functor,
                                                             const char* type_name) {
  using Decayed = std::decay_t<Functor>;
  if constexpr (std::is_member_function_pointer_v<Decayed>) {
    return CreateFunctionTemplate(isolate, internal::BindMember(functor),
                                  InvokerOptions{.holder_is_first_argument = true, .holder_type = type_name});
  } else if constexpr (internal::IsRepeatingCallback<Decayed>::value) {
    return CreateFunctionTemplate(isolate, std::forward<Functor>(functor));
  } else {
    return CreateFunctionTemplate(isolate, base::BindRepeating(std::forward<Functor>(functor)));
  }
}

}  // namespace gin
