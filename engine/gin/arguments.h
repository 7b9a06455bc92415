#pragma once

// The arguments of one script call into native code, taken in order and converted on the way.
//
//   void Resize(gin::Arguments* args) {
//     int32_t width, height;
//     if (!args->GetNext(&width) || !args->GetNext(&height)) return args->ThrowError();
//     args->Return(true);
//   }
//
// Built by the dispatcher of a bound function (a function call) or of a native accessor (a property call).
// A property call has no arguments of its own; its receiver is the holder of the property.

#include <v8.h>

#include "engine/gin/converter.h"

namespace gin {

class Arguments {
 public:
  // The accessors are defined here so that every bound call inlines them.
  explicit Arguments(const v8::FunctionCallbackInfo<v8::Value>& info)
      : isolate_(info.GetIsolate()), function_info_(&info), return_value_(info.GetReturnValue()) {}
  explicit Arguments(const v8::PropertyCallbackInfo<v8::Value>& info)
      : isolate_(info.GetIsolate()), property_info_(&info), return_value_(info.GetReturnValue()) {}

  v8::Isolate* isolate() const { return isolate_; }
  bool IsForProperty() const { return property_info_ != nullptr; }
  // Number of script arguments; 0 for a property call.
  int Length() const { return function_info_ ? function_info_->Length() : 0; }
  // The argument at `index`, undefined outside 0..Length()-1.
  v8::Local<v8::Value> Argument(int index) const {
    // FunctionCallbackInfo already answers undefined past the end, but not below 0.
    if (!function_info_ || index < 0) return v8::Undefined(isolate_);
    return (*function_info_)[index];
  }

  // Takes the next argument and converts it. When none is left the insufficient flag is set and false is
  // returned without moving on; a failed conversion has still used up the argument.
  template <typename T>
  bool GetNext(T* out) {
    if (next_ >= Length()) {
      insufficient_arguments_ = true;
      return false;
    }
    return Converter<T>::FromV8(isolate_, Argument(next_++), out);
  }
  // The next argument without taking it; undefined when none is left.
  v8::Local<v8::Value> PeekNext() const { return Argument(next_); }
  // Moves past the next argument, if there is one.
  void Skip() {
    if (next_ < Length()) ++next_;
  }
  int next_index() const { return next_; }

  // For calls whose first `count` arguments were put in front by native code (the caller never wrote them):
  // error messages count positions from the first argument after them.
  void HideLeadingArguments(int count) { hidden_ = count; }
  bool insufficient_arguments() const { return insufficient_arguments_; }

  v8::Local<v8::Object> GetHolder() const {
    return function_info_ ? function_info_->Holder() : property_info_->Holder();
  }
  v8::Local<v8::Object> GetThis() const { return function_info_ ? function_info_->This() : property_info_->This(); }
  // The object a member works on: `this` of a function call, the holder of a property call.
  v8::Local<v8::Object> GetReceiver() const { return IsForProperty() ? GetHolder() : GetThis(); }
  v8::Local<v8::Value> GetData() const { return function_info_ ? function_info_->Data() : property_info_->Data(); }
  bool IsConstructCall() const { return function_info_ && function_info_->IsConstructCall(); }

  // Throws the TypeError for the current position: a missing argument when the last GetNext ran out of
  // arguments, otherwise a conversion failure of the argument taken last. The message gives the index.
  void ThrowError() const;

  // Sets the call's result. A value that cannot be converted (an empty handle) leaves the result undefined.
  template <typename T>
  void Return(const T& value) {
    v8::Local<v8::Value> result = Converter<T>::ToV8(isolate_, value);
    if (!result.IsEmpty()) return_value_.Set(result);
  }

 private:
  v8::Isolate* isolate_;
  const v8::FunctionCallbackInfo<v8::Value>* function_info_ = nullptr;
  const v8::PropertyCallbackInfo<v8::Value>* property_info_ = nullptr;
  v8::ReturnValue<v8::Value> return_value_;
  int next_ = 0;
  int hidden_ = 0;
  bool insufficient_arguments_ = false;
};

// The TypeErrors that Arguments::ThrowError raises, for callers that read arguments at positions they know
// rather than through a list: `index` as the caller counts it.
void ThrowMissingArgumentError(v8::Isolate* isolate, int index);
void ThrowUnconvertedArgumentError(v8::Isolate* isolate, int index, v8::Local<v8::Value> value);

}  // namespace gin
