#pragma once

// A view of a script object as a set of named values, read and written through the converters.
//
//   gin::Dictionary options(isolate, object);
//   int32_t width = 800;
//   options.Get("width", &width);   // width stays 800 when the key is absent or not an integer
//   options.Set("height", 600);

#include <v8.h>

#include <string_view>

#include "engine/gin/converter.h"

namespace gin {

class Dictionary {
 public:
  // A dictionary with no object: Get finds nothing and Set fails.
  Dictionary() = default;
  explicit Dictionary(v8::Isolate* isolate);
  Dictionary(v8::Isolate* isolate, v8::Local<v8::Object> object);

  // A dictionary over a new plain object, for building a value to hand to script.
  static Dictionary CreateEmpty(v8::Isolate* isolate);

  // Reads `key` (own or inherited) in the current context. False, with `out` untouched, when the object has
  // no such property, its value is undefined, reading it threw (the exception stays pending) or the value
  // does not convert to T.
  template <typename T>
  bool Get(std::string_view key, T* out) {
    // No handle scope of its own: T may itself be a handle.
    v8::Local<v8::Value> value;
    return GetValue(key, &value) && Converter<T>::FromV8(isolate_, value, out);
  }

  // Defines `key` as an own data property holding `value`. False when the value does not convert or the
  // object refuses the property.
  template <typename T>
  bool Set(std::string_view key, const T& value) {
    if (object_.IsEmpty()) return false;
    v8::HandleScope scope(isolate_);
    return SetValue(StringToSymbol(isolate_, key), Converter<T>::ToV8(isolate_, value));
  }
  template <typename T>
  bool Set(v8::Local<v8::Name> key, const T& value) {
    if (object_.IsEmpty()) return false;
    v8::HandleScope scope(isolate_);
    return SetValue(key, Converter<T>::ToV8(isolate_, value));
  }

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Object> object() const { return object_; }

 private:
  bool GetValue(std::string_view key, v8::Local<v8::Value>* out);
  bool SetValue(v8::Local<v8::Name> key, v8::Local<v8::Value> value);

  v8::Isolate* isolate_ = nullptr;
  v8::Local<v8::Object> object_;
};

// A dictionary comes from any script object, and goes back as that object (undefined when it has none).
template <>
struct Converter<Dictionary> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const Dictionary& dictionary);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, Dictionary* out);
};

}  // namespace gin
