#pragma once

// How each parameter of a bound member is taken from the call (one holder per parameter, in order):
//
//   v8::Isolate*, binding::CallArguments*, gin::Arguments*   the call itself
//   binding::ErrorRaiser                                     a thrower on the call's isolate
//   any other T                                              the next script argument, through
//                                                            binding::Converter<T>::FromScript
//
// When the member takes its receiver first, the holder at index 0 takes the receiver instead. A receiver
// whose native object is gone fails with the destroyed-object error before anything is converted; a receiver
// of another class fails with the receiver error. The helper library's wrappable classes, which script cannot
// destroy, only have their class tested. A missing or unconvertible argument fails with the generic
// argument error. Each failing holder has thrown its error when Take returns false.
//
// A free function or a method whose parameters all read their script argument at a position known when it
// is compiled takes them with TakeAt (and a method its receiver with TakeReceiver) instead, straight from
// the engine's call record with no argument list to keep (the list is for members that take it and read
// further arguments themselves, so their holders have no TakeAt). Both ways give the same values and the
// same errors.

#include <v8.h>

#include <concepts>
#include <type_traits>

#include "engine/gin/callback_traits.h"
#include "engine/gin/wrappable.h"
#include "src/binding/call_arguments.h"
#include "src/binding/conversion_error.h"
#include "src/binding/converter.h"
#include "src/binding/error_raiser.h"
#include "src/binding/invoker_options.h"
#include "src/binding/script_wrapper_base.h"

namespace binding {

namespace internal {

// The receiver test made at the receiver's position, whatever the parameter there.
inline bool ReceiverIsAlive(CallArguments* args, const InvokerOptions& options, int index) {
  if (index != 0 || !options.holder_is_first_argument) return true;
  if (!IsWrappedObjectDestroyed(args->GetReceiver())) return true;
  ThrowDestroyedObjectError(args);
  return false;
}

// Converts the script argument at `position` into `*out`, or throws the generic argument error for it.
template <typename T>
[[gnu::always_inline]] inline bool TakeArgumentAt(const v8::FunctionCallbackInfo<v8::Value>& info, int position,
                                                  T* out) {
  if (position < info.Length() && Converter<T>::FromScript(info.GetIsolate(), info[position], out)) return true;
  ThrowArgumentError(info, position);
  return false;
}

}  // namespace internal

template <typename T>
class ArgumentHolder {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    if (index == 0 && options.holder_is_first_argument) {
      if (!internal::ReceiverIsAlive(args, options, index)) return false;
      if (Converter<T>::FromScript(args->isolate(), args->GetReceiver(), &value_)) return true;
    } else if (args->GetNext(&value_)) {
      return true;
    }
    ThrowConversionError(args, options, index);
    return false;
  }
  bool TakeAt(const v8::FunctionCallbackInfo<v8::Value>& info, int position) {
    return internal::TakeArgumentAt(info, position, &value_);
  }

  T& value() { return value_; }

 private:
  T value_{};
};

// Objects of own-base classes: as the receiver, the destroyed test and the class test are made in one look.
template <OwnWrapperClass T>
class ArgumentHolder<T*> {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    if (index != 0 || !options.holder_is_first_argument) {
      if (args->GetNext(&value_)) return true;
      ThrowConversionError(args, options, index);
      return false;
    }
    return TakeReceiver(args->isolate(), args->GetReceiver(), options);
  }
  bool TakeReceiver(v8::Isolate* isolate, v8::Local<v8::Object> receiver, const InvokerOptions& options) {
    ScriptWrapperBase* object = nullptr;
    switch (InspectReceiver(isolate, receiver, &T::kWrapperInfo, &object, options.receiver_class)) {
      case ReceiverState::kLive:
        value_ = static_cast<T*>(object);
        return true;
      case ReceiverState::kDestroyed:
        ThrowDestroyedObjectError(isolate);
        return false;
      case ReceiverState::kOtherClass:
        ThrowReceiverError(isolate, options);
        return false;
    }
    return false;
  }
  bool TakeAt(const v8::FunctionCallbackInfo<v8::Value>& info, int position) {
    return internal::TakeArgumentAt(info, position, &value_);
  }

  T* value() { return value_; }

 private:
  T* value_ = nullptr;
};

// Objects of the helper library's wrappable classes: script cannot destroy them, so as the receiver only
// their class is tested, and any other object is a receiver of another class.
template <typename T>
requires(std::derived_from<T, gin::WrappableBase> && !OwnWrapperClass<T>) class ArgumentHolder<T*> {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    if (index == 0 && options.holder_is_first_argument)
      return TakeReceiver(args->isolate(), args->GetReceiver(), options);
    if (args->GetNext(&value_)) return true;
    ThrowConversionError(args, options, index);
    return false;
  }
  bool TakeReceiver(v8::Isolate* isolate, v8::Local<v8::Object> receiver, const InvokerOptions& options) {
    if (Converter<T*>::FromScript(isolate, receiver, &value_)) return true;
    ThrowReceiverError(isolate, options);
    return false;
  }
  bool TakeAt(const v8::FunctionCallbackInfo<v8::Value>& info, int position) {
    return internal::TakeArgumentAt(info, position, &value_);
  }

  T* value() { return value_; }

 private:
  T* value_ = nullptr;
};

template <>
class ArgumentHolder<v8::Isolate*> {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    isolate_ = args->isolate();
    return internal::ReceiverIsAlive(args, options, index);
  }
  bool TakeAt(const v8::FunctionCallbackInfo<v8::Value>& info, int /*position*/) {
    isolate_ = info.GetIsolate();
    return true;
  }
  v8::Isolate* value() { return isolate_; }

 private:
  v8::Isolate* isolate_ = nullptr;
};

template <>
class ArgumentHolder<CallArguments*> {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    args_ = args;
    return internal::ReceiverIsAlive(args, options, index);
  }
  CallArguments* value() { return args_; }

 private:
  CallArguments* args_ = nullptr;
};

template <>
class ArgumentHolder<gin::Arguments*> {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    args_ = args->gin_arguments();
    return internal::ReceiverIsAlive(args, options, index);
  }
  gin::Arguments* value() { return args_; }

 private:
  gin::Arguments* args_ = nullptr;
};

template <>
class ArgumentHolder<ErrorRaiser> {
 public:
  bool Take(CallArguments* args, const InvokerOptions& options, int index) {
    isolate_ = args->isolate();
    return internal::ReceiverIsAlive(args, options, index);
  }
  bool TakeAt(const v8::FunctionCallbackInfo<v8::Value>& info, int /*position*/) {
    isolate_ = info.GetIsolate();
    return true;
  }
  ErrorRaiser value() { return ErrorRaiser(isolate_); }

 private:
  v8::Isolate* isolate_ = nullptr;
};

template <typename Param>
using ArgumentHolderFor = ArgumentHolder<gin::internal::StoredArgumentType<Param>>;

// Holders that read their script argument (if any) at a known position.
template <typename Holder>
concept TakesArgumentAtPosition = requires(Holder holder, const v8::FunctionCallbackInfo<v8::Value>& info) {
  { holder.TakeAt(info, 0) } -> std::same_as<bool>;
};
// Holders that take a method's receiver without an argument list.
template <typename Holder>
concept TakesReceiverDirectly = requires(Holder holder, v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                         const InvokerOptions& options) {
  { holder.TakeReceiver(isolate, receiver, options) } -> std::same_as<bool>;
};

// Whether a holder uses up a script argument: all but those of the call itself.
template <typename Holder>
inline constexpr bool kHolderReadsScriptArgument = true;
template <>
inline constexpr bool kHolderReadsScriptArgument<ArgumentHolder<v8::Isolate*>> = false;
template <>
inline constexpr bool kHolderReadsScriptArgument<ArgumentHolder<ErrorRaiser>> = false;
template <>
inline constexpr bool kHolderReadsScriptArgument<ArgumentHolder<CallArguments*>> = false;
template <>
inline constexpr bool kHolderReadsScriptArgument<ArgumentHolder<gin::Arguments*>> = false;

}  // namespace binding
