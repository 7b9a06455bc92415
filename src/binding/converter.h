#pragma once

// Conversion between native values and script values for the binding layer:
//
//   binding::Converter<T>::ToScript(isolate, value)          -> script value (empty when it cannot be made)
//   binding::Converter<T>::FromScript(isolate, value, &out)  -> false, with `out` untouched, when it does not fit
//
// FromScript never coerces: a boolean comes only from a boolean, a string only from a string, a number only
// from a number, and a 32-bit integer only from an integral number in range. The bound member whose argument
// does not convert raises the argument error; converters themselves never throw.
//
// Each type that crosses has its own specialization; the plain ones are here and build on the helper
// library's converters, the runtime's records have theirs next to them (for example file_path_converter.h).

#include <v8.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/gin/converter.h"
#include "engine/gin/wrappable.h"

namespace binding {

template <typename T>
struct Converter;

namespace internal {

// A converter that hands the work to the helper library's converter of the same type.
template <typename T, typename ScriptSide = T>
struct GinConverter {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const ScriptSide& value) {
    return gin::Converter<T>::ToV8(isolate, value);
  }
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, T* out) {
    return gin::Converter<T>::FromV8(isolate, value, out);
  }
};

}  // namespace internal

template <>
struct Converter<bool> : internal::GinConverter<bool> {};
template <>
struct Converter<double> : internal::GinConverter<double> {};
template <>
struct Converter<float> : internal::GinConverter<float> {};
template <>
struct Converter<uint32_t> : internal::GinConverter<uint32_t> {};
// 64-bit integers travel as script numbers, exact up to 2**53.
template <>
struct Converter<int64_t> : internal::GinConverter<int64_t> {};
template <>
struct Converter<uint64_t> : internal::GinConverter<uint64_t> {};

// Same rules as the helper library's converters, but with the common case (a small integer, a string read
// straight into its destination) first: bound members convert arguments on every call.
template <>
struct Converter<int32_t> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, int32_t value) {
    return gin::Converter<int32_t>::ToV8(isolate, value);
  }
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out) {
    // A small integer, the common case, without a call.
    if (!value.IsEmpty() && value->IsInt32()) {
      *out = value.As<v8::Int32>()->Value();
      return true;
    }
    return FromOtherNumber(isolate, value, out);
  }

 private:
  // Integral doubles in range (5.0 stored as a heap number) and -0.
  static bool FromOtherNumber(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out);
};
template <>
struct Converter<std::string> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, std::string_view value) {
    return gin::Converter<std::string>::ToV8(isolate, value);
  }
  // Invalid UTF-16 (a lone surrogate) becomes U+FFFD.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out);
};
template <>
struct Converter<std::u16string> : internal::GinConverter<std::u16string, std::u16string_view> {};

// Results only: nothing is read into a view.
template <>
struct Converter<std::string_view> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, std::string_view value) {
    return gin::Converter<std::string>::ToV8(isolate, value);
  }
};

// Script handles: FromScript checks the kind of the value (an object, a function...) and nothing else.
template <typename T>
requires requires(v8::Isolate* isolate, v8::Local<v8::Value> value, v8::Local<T>* out) {
  gin::Converter<v8::Local<T>>::FromV8(isolate, value, out);
}
struct Converter<v8::Local<T>> : internal::GinConverter<v8::Local<T>> {};

// Objects of the helper library's wrappable classes cross as their wrappers, null as the script null.
template <typename T>
requires std::derived_from<T, gin::Wrappable<T>>
struct Converter<T*> : internal::GinConverter<T*, T*> {
};

// Lists cross as arrays. FromScript takes arrays only and fails as a whole when one element does not convert.
template <typename T>
struct Converter<std::vector<T>> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const std::vector<T>& values) {
    return gin::ArrayFromList(
        isolate, values, [](v8::Isolate* isolate, const T& value) { return Converter<T>::ToScript(isolate, value); });
  }
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, std::vector<T>* out) {
    return gin::ListFromArray(isolate, value, out, &Converter<T>::FromScript);
  }
};

// Forwards its value, so that move-only values (callbacks) can be handed to their converter.
template <typename T>
v8::Local<v8::Value> ConvertToScript(v8::Isolate* isolate, T&& value) {
  return Converter<std::remove_cvref_t<T>>::ToScript(isolate, std::forward<T>(value));
}

template <typename T>
bool ConvertFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, T* out) {
  return Converter<T>::FromScript(isolate, value, out);
}

}  // namespace binding
