#pragma once

// A view of a script object as a set of named values, read and written through binding::Converter:
//
//   binding::Dictionary options(isolate, object);
//   bool modal = false;
//   options.Get("modal", &modal);   // stays false when "modal" is not an own property or not a boolean
//   options.Set("width", 800);
//   options.SetMethod("close", &Close);
//
// Get reads only the object's own properties: an options object whose prototype happens to carry a key
// does not set that option.

#include <v8.h>

#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/gin/converter.h"
#include "src/binding/converter.h"
#include "src/binding/function_template.h"
#include "src/binding/translated_callback.h"

namespace binding {

class Dictionary {
 public:
  // A dictionary with no object: Get finds nothing and Set fails.
  Dictionary() = default;
  Dictionary(v8::Isolate* isolate, v8::Local<v8::Object> object) : isolate_(isolate), object_(object) {}

  // A dictionary over a new plain object, for a value to hand to script.
  static Dictionary CreateEmpty(v8::Isolate* isolate);

  // Reads the own property `key` in the current context. False, with `out` untouched, when the object has no
  // such own property, reading it threw (the exception stays pending) or its value does not convert to T.
  // A literal key is made into a script name without measuring it.
  template <typename T, size_t kSize>
  bool Get(const char (&key)[kSize], T* out) {
    return Get(std::string_view(key, kSize - 1), out);
  }
  template <typename T>
  bool Get(std::string_view key, T* out) {
    // No handle scope of its own: T may itself be a handle.
    v8::Local<v8::Value> value;
    return GetOwnValue(key, &value) && Converter<T>::FromScript(isolate_, value, out);
  }

  // Defines `key` as an own data property holding `value`, in the current context. False when the value
  // does not convert or the object refuses the property.
  template <typename T>
  bool Set(std::string_view key, const T& value) {
    if (object_.IsEmpty()) return false;
    v8::HandleScope scope(isolate_);
    return SetValue(key, Converter<T>::ToScript(isolate_, value));
  }

  // A hidden value: a private property of the object under `key`, which scripts cannot see or reach. False
  // when the object refuses it (SetHidden) or has none under that key (GetHidden).
  template <typename T>
  bool SetHidden(std::string_view key, const T& value) {
    if (object_.IsEmpty()) return false;
    v8::HandleScope scope(isolate_);
    return SetHiddenValue(key, Converter<T>::ToScript(isolate_, value));
  }
  template <typename T>
  bool GetHidden(std::string_view key, T* out) {
    v8::Local<v8::Value> value;
    return GetHiddenValue(key, &value) && Converter<T>::FromScript(isolate_, value, out);
  }

  // Defines `key` as a function bound to `functor` (see CreateMemberFunctionTemplate; a method of a class
  // is not meant for a dictionary, whose object is not its wrapper).
  template <typename Functor>
  bool SetMethod(std::string_view key, Functor&& functor) {
    if (object_.IsEmpty()) return false;
    v8::HandleScope scope(isolate_);
    return SetFunction(key, CreateMemberFunctionTemplate(isolate_, std::forward<Functor>(functor), nullptr));
  }
  // Defines `key` as a function that runs `callback` on its first call only (see translated_callback.h).
  bool SetOneTimeMethod(std::string_view key, TranslatedCallback callback);
  // Defines `key` as the function of `function_template` in the current context. Functions made another way
  // are set with Set.
  bool SetFunction(std::string_view key, v8::Local<v8::FunctionTemplate> function_template);

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Object> GetHandle() const { return object_; }

 private:
  bool GetOwnValue(std::string_view key, v8::Local<v8::Value>* out) const;
  bool SetValue(std::string_view key, v8::Local<v8::Value> value);
  bool GetHiddenValue(std::string_view key, v8::Local<v8::Value>* out) const;
  bool SetHiddenValue(std::string_view key, v8::Local<v8::Value> value);

  v8::Isolate* isolate_ = nullptr;
  v8::Local<v8::Object> object_;
};

// A dictionary comes from any script object and goes back as that object (undefined when it has none).
template <>
struct Converter<Dictionary> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Dictionary& dictionary);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, Dictionary* out);
};

}  // namespace binding
