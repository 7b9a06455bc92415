#pragma once

// Conversion between native values and script values.
//
//   Converter<T>::ToV8(isolate, value)        -> script value (empty only when a string cannot be made)
//   Converter<T>::FromV8(isolate, value, &out) -> false, and `out` untouched, when the value does not fit
//
// FromV8 never coerces: a boolean comes only from a boolean, a string only from a string, a number only from
// a number. The integer types take a number only when it is integral and inside the type's range, so "1",
// 1.5 and 2**32 are all refused as a 32-bit integer; -0 reads as 0.

#include <v8.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gin {

template <typename T>
struct Converter;

template <>
struct Converter<bool> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, bool value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, bool* out);
};

template <>
struct Converter<int32_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, int32_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out);
};

template <>
struct Converter<uint32_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, uint32_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* out);
};

// 64-bit integers travel as script numbers, exact up to 2**53.
template <>
struct Converter<int64_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, int64_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int64_t* out);
};

template <>
struct Converter<uint64_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, uint64_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint64_t* out);
};

template <>
struct Converter<float> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, float value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, float* out);
};

template <>
struct Converter<double> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, double value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out);
};

// UTF-8 text; invalid sequences become U+FFFD on the way in.
template <>
struct Converter<std::string> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::string_view value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out);
};

template <>
struct Converter<std::u16string> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::u16string_view value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out);
};

// Towards script only: views and C strings do not own what a script value would be read into.
template <>
struct Converter<std::string_view> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::string_view value) {
    return Converter<std::string>::ToV8(isolate, value);
  }
};

template <>
struct Converter<const char*> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const char* value) {
    return Converter<std::string>::ToV8(isolate, value ? std::string_view(value) : std::string_view());
  }
};

// Script handles: FromV8 checks the kind of the value and nothing else.
namespace internal {
template <typename T>
struct HandleKind;
#define GIN_HANDLE_KIND(Type, test)                             \
  template <>                                                   \
  struct HandleKind<v8::Type> {                                 \
    static bool Is(v8::Local<v8::Value> value) { return test; } \
  };
GIN_HANDLE_KIND(Value, true)
GIN_HANDLE_KIND(Object, value->IsObject())
GIN_HANDLE_KIND(Function, value->IsFunction())
GIN_HANDLE_KIND(String, value->IsString())
GIN_HANDLE_KIND(Array, value->IsArray())
GIN_HANDLE_KIND(Promise, value->IsPromise())
GIN_HANDLE_KIND(External, value->IsExternal())
GIN_HANDLE_KIND(ArrayBufferView, value->IsArrayBufferView())
#undef GIN_HANDLE_KIND
}  // namespace internal

template <typename T>
requires requires(v8::Local<v8::Value> value) { internal::HandleKind<T>::Is(value); }
struct Converter<v8::Local<T>> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, v8::Local<T> value) { return value; }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, v8::Local<T>* out) {
    if (value.IsEmpty() || !internal::HandleKind<T>::Is(value)) return false;
    *out = value.As<T>();
    return true;
  }
};

template <typename T>
v8::Local<v8::Value> ConvertToV8(v8::Isolate* isolate, const T& value) {
  return Converter<T>::ToV8(isolate, value);
}

template <typename T>
bool ConvertFromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, T* out) {
  return Converter<T>::FromV8(isolate, value, out);
}

// Lists cross as arrays: the array of `values`, each element made by `to_script`; empty when one element
// cannot be made.
template <typename T, typename ElementToScript>
v8::Local<v8::Value> ArrayFromList(v8::Isolate* isolate, const std::vector<T>& values, ElementToScript to_script) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(values.size()));
  for (uint32_t i = 0; i < values.size(); ++i) {
    v8::Local<v8::Value> element = to_script(isolate, values[i]);
    if (element.IsEmpty() || !array->CreateDataProperty(context, i, element).FromMaybe(false)) return {};
  }
  return scope.Escape(array);
}

// The list of an array's elements, each converted by `from_script`. Takes arrays only and fails as a whole,
// leaving `out` unchanged, when one element does not convert.
template <typename T, typename ElementFromScript>
bool ListFromArray(v8::Isolate* isolate, v8::Local<v8::Value> value, std::vector<T>* out,
                   ElementFromScript from_script) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  // No handle scope of its own: the elements may be handles (or hold them), which must outlive this call.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<T> result;
  result.reserve(array->Length());
  // Length is read again each round: an element's getter may shorten the array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    T converted{};
    if (!array->Get(context, i).ToLocal(&element) || !from_script(isolate, element, &converted)) return false;
    result.push_back(std::move(converted));
  }
  *out = std::move(result);
  return true;
}

template <typename T>
struct Converter<std::vector<T>> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const std::vector<T>& values) {
    return ArrayFromList(isolate, values, &Converter<T>::ToV8);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::vector<T>* out) {
    return ListFromArray(isolate, value, out, &Converter<T>::FromV8);
  }
};

// String-keyed maps cross as plain objects. FromV8 reads the object's own enumerable string keys and fails as
// a whole when one value does not convert.
template <typename T>
struct Converter<std::map<std::string, T>> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const std::map<std::string, T>& values) {
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> object = v8::Object::New(isolate);
    for (const auto& [key, value] : values) {
      v8::Local<v8::Value> script_key = Converter<std::string>::ToV8(isolate, key);
      v8::Local<v8::Value> script_value = Converter<T>::ToV8(isolate, value);
      if (script_key.IsEmpty() || script_value.IsEmpty() ||
          !object->CreateDataProperty(context, script_key.As<v8::String>(), script_value).FromMaybe(false)) {
        return {};
      }
    }
    return scope.Escape(object);
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::map<std::string, T>* out) {
    if (value.IsEmpty() || !value->IsObject()) return false;
    // No handle scope of its own, as for lists.
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> object = value.As<v8::Object>();
    v8::Local<v8::Array> keys;
    if (!object
             ->GetOwnPropertyNames(context, static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE | v8::SKIP_SYMBOLS),
                                   v8::KeyConversionMode::kConvertToString)
             .ToLocal(&keys)) {
      return false;
    }
    std::map<std::string, T> result;
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> key;
      v8::Local<v8::Value> element;
      std::string key_text;
      T converted{};
      if (!keys->Get(context, i).ToLocal(&key) || !Converter<std::string>::FromV8(isolate, key, &key_text) ||
          !object->Get(context, key).ToLocal(&element) || !Converter<T>::FromV8(isolate, element, &converted)) {
        return false;
      }
      result.emplace(std::move(key_text), std::move(converted));
    }
    *out = std::move(result);
    return true;
  }
};

// Script strings from native text. Each gives an empty handle when the text is too long for a script string.
v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::string_view text);
v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::u16string_view text);
// An internalized string, for property names and other keys used again and again.
v8::Local<v8::String> StringToSymbol(v8::Isolate* isolate, std::string_view text);
// The UTF-8 text of a script string; empty for any other value (nothing is coerced).
std::string V8ToString(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace gin
