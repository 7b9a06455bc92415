#pragma once

// The arguments of one call of a bound member (src/binding/function_template.h), converted with
// binding::Converter, plus the two ways a member raises a failure of its own:
//
//   void Clipboard::Write(binding::CallArguments* args) {
//     std::string text;
//     if (!args->GetNext(&text)) return args->SkipAndThrowError();          // TypeError naming the argument
//     if (text.empty()) return args->ThrowErrorMessage("Nothing to write");  // Error with that text
//   }
//
// It holds the helper library's argument list rather than deriving from it, so that argument-dependent
// lookup of a call with a CallArguments* never finds the library's functions of the same names.

#include <v8.h>

#include <string_view>

#include "engine/gin/arguments.h"
#include "src/binding/converter.h"

namespace binding {

class CallArguments {
 public:
  explicit CallArguments(const v8::FunctionCallbackInfo<v8::Value>& info) : arguments_(info) {}
  explicit CallArguments(const v8::PropertyCallbackInfo<v8::Value>& info) : arguments_(info) {}
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  v8::Isolate* isolate() const { return arguments_.isolate(); }
  bool IsForProperty() const { return arguments_.IsForProperty(); }
  bool IsConstructCall() const { return arguments_.IsConstructCall(); }
  // Number of script arguments; 0 for a property call.
  int Length() const { return arguments_.Length(); }
  // The argument at `index`, undefined outside 0..Length()-1.
  v8::Local<v8::Value> Argument(int index) const { return arguments_.Argument(index); }

  // Takes the next argument and converts it with binding::Converter<T>. When none is left the insufficient
  // flag is set and false is returned; a failed conversion has still used up the argument.
  template <typename T>
  bool GetNext(T* out) {
    v8::Local<v8::Value> value;
    return arguments_.GetNext(&value) && Converter<T>::FromScript(isolate(), value, out);
  }
  // The next argument without taking it; undefined when none is left.
  v8::Local<v8::Value> PeekNext() const { return arguments_.PeekNext(); }
  // Moves past the next argument, if there is one.
  void Skip() { arguments_.Skip(); }
  int next_index() const { return arguments_.next_index(); }
  bool insufficient_arguments() const { return arguments_.insufficient_arguments(); }

  v8::Local<v8::Object> GetHolder() const { return arguments_.GetHolder(); }
  v8::Local<v8::Object> GetThis() const { return arguments_.GetThis(); }
  // The object a member works on: `this` of a function call, the holder of a property call.
  v8::Local<v8::Object> GetReceiver() const { return arguments_.GetReceiver(); }
  v8::Local<v8::Value> GetData() const { return arguments_.GetData(); }

  // Sets the call's result, converted with binding::Converter<T>; a value that does not convert leaves the
  // result undefined.
  template <typename T>
  void Return(const T& value) {
    arguments_.Return(Converter<T>::ToScript(isolate(), value));
  }

  // The generic argument TypeError for the current position: a missing argument when the last GetNext ran
  // out of arguments, otherwise a conversion failure of the argument taken last.
  void ThrowError() const { arguments_.ThrowError(); }
  // For members that read further arguments themselves and find one of the wrong kind: moves past the next
  // argument (when there is one) and throws the generic argument TypeError for that position.
  void SkipAndThrowError();
  // Throws an Error with `message` (UTF-8): gin::ThrowError, which the destroyed-object, receiver and
  // one-time errors use as well, so that they all share one class of error.
  void ThrowErrorMessage(std::string_view message) const;

  // The helper library's view of the same call.
  gin::Arguments* gin_arguments() { return &arguments_; }

 private:
  gin::Arguments arguments_;
};

}  // namespace binding
