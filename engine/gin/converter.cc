/*
 * Implements the scalar and string converters and the helpers that make script strings. Each
 * FromV8 first rejects empty handles and values of the wrong kind, and writes `out` only once the
 * conversion has succeeded. The integer types share one range-checked template and differ only in
 * their bounds. Strings are copied in both directions, so neither side depends on the other's
 * memory.
 */
#include "engine/gin/converter.h"

#include <cmath>

namespace gin {
namespace {

// An integral number within [min, max]; `max_exclusive` is the first value above the range as a double,
// because the top of a 64-bit range has no exact double.
template <typename Int>
bool IntegerFromV8(v8::Local<v8::Value> value, double min, double max_exclusive, Int* out) {
  if (value.IsEmpty() || !value->IsNumber()) return false;
  double number = value.As<v8::Number>()->Value();
  // 1.5 is refused here because trunc gives 1, while 3.0 passes, as script has no separate integer
  // type.
  if (!std::isfinite(number) || std::trunc(number) != number) return false;
  // This must precede the cast, because converting an out-of-range double to an integer is
  // undefined. The upper test excludes its bound: the int64_t maximum rounds up to 2**63 as a
  // double, so an inclusive test against it would let 2**63 through.
  if (number < min || number >= max_exclusive) return false;
  *out = static_cast<Int>(number);
  return true;
}

}  // namespace

v8::Local<v8::Value> Converter<bool>::ToV8(v8::Isolate* isolate, bool value) {
  return v8::Boolean::New(isolate, value);
}

bool Converter<bool>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, bool* out) {
  // A Boolean wrapper object is not a primitive boolean and is refused.
  if (value.IsEmpty() || !value->IsBoolean()) return false;
  *out = value.As<v8::Boolean>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<int32_t>::ToV8(v8::Isolate* isolate, int32_t value) {
  return v8::Integer::New(isolate, value);
}

bool Converter<int32_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out) {
  // 2147483647 is accepted and 2147483648 refused, while the lower bound itself is a valid value.
  return IntegerFromV8(value, -2147483648.0, 2147483648.0, out);
}

v8::Local<v8::Value> Converter<uint32_t>::ToV8(v8::Isolate* isolate, uint32_t value) {
  return v8::Integer::NewFromUnsigned(isolate, value);
}

bool Converter<uint32_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* out) {
  // Refuses -1 and 4294967296. -0 passes, since it does not compare below 0.0, and the cast makes
  // it 0.
  return IntegerFromV8(value, 0.0, 4294967296.0, out);
}

v8::Local<v8::Value> Converter<int64_t>::ToV8(v8::Isolate* isolate, int64_t value) {
  // The cast rounds beyond 2**53: 9007199254740993 reaches script as 9007199254740992.
  return v8::Number::New(isolate, static_cast<double>(value));
}

bool Converter<int64_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int64_t* out) {
  return IntegerFromV8(value, -9223372036854775808.0, 9223372036854775808.0, out);
}

v8::Local<v8::Value> Converter<uint64_t>::ToV8(v8::Isolate* isolate, uint64_t value) {
  return v8::Number::New(isolate, static_cast<double>(value));
}

bool Converter<uint64_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint64_t* out) {
  // The bound is 2**64, which a double holds exactly; the largest double below it is 2**64 - 2048.
  return IntegerFromV8(value, 0.0, 18446744073709551616.0, out);
}

v8::Local<v8::Value> Converter<float>::ToV8(v8::Isolate* isolate, float value) {
  return v8::Number::New(isolate, value);
}

bool Converter<float>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, float* out) {
  // Unlike the integer types, NaN and the infinities are accepted. The value is then narrowed, so
  // 0.1 arrives as the nearest float.
  if (value.IsEmpty() || !value->IsNumber()) return false;
  *out = static_cast<float>(value.As<v8::Number>()->Value());
  return true;
}

v8::Local<v8::Value> Converter<double>::ToV8(v8::Isolate* isolate, double value) {
  return v8::Number::New(isolate, value);
}

bool Converter<double>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out) {
  if (value.IsEmpty() || !value->IsNumber()) return false;
  *out = value.As<v8::Number>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<std::string>::ToV8(v8::Isolate* isolate, std::string_view value) {
  return StringToV8(isolate, value);
}

bool Converter<std::string>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  // Utf8Length counts bytes, not characters ("é" takes 2), and leaves out a terminator, so the
  // buffer has room for the text alone.
  std::string text(string->Utf8Length(isolate), '\0');
  // A lone surrogate is written as U+FFFD. That takes three bytes, just what Utf8Length counted
  // for it, so the text still fits.
  string->WriteUtf8(isolate, text.data(), static_cast<int>(text.size()), nullptr,
                    v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  *out = std::move(text);
  return true;
}

v8::Local<v8::Value> Converter<std::u16string>::ToV8(v8::Isolate* isolate, std::u16string_view value) {
  return StringToV8(isolate, value);
}

bool Converter<std::u16string>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  // Length counts UTF-16 units, so a character outside the basic plane takes two. The units are
  // copied as they are, lone surrogates included.
  std::u16string text(string->Length(), u'\0');
  string->Write(isolate, reinterpret_cast<uint16_t*>(text.data()), 0, static_cast<int>(text.size()),
                v8::String::NO_NULL_TERMINATION);
  *out = std::move(text);
  return true;
}

v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::string_view text) {
  // Checked before the size is narrowed to int below, where a larger one could change its value.
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength)) return {};
  // The length is passed explicitly, so the view needs no terminator and zero bytes inside it are
  // kept. A failure in V8 becomes an empty handle.
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .FromMaybe(v8::Local<v8::String>());
}

v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::u16string_view text) {
  // The size here is in UTF-16 units, not bytes.
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength)) return {};
  return v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()), v8::NewStringType::kNormal,
                                    static_cast<int>(text.size()))
      .FromMaybe(v8::Local<v8::String>());
}

// Despite the name, the result is an ordinary string and not a script Symbol; equal internalized
// strings share one object, which makes key lookups cheap.
v8::Local<v8::String> StringToSymbol(v8::Isolate* isolate, std::string_view text) {
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength)) return {};
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kInternalized, static_cast<int>(text.size()))
      .FromMaybe(v8::Local<v8::String>());
}

std::string V8ToString(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::string text;
  // The result can be ignored because a refusal leaves `text` empty. Callers therefore cannot tell
  // a non-string from an empty string.
  Converter<std::string>::FromV8(isolate, value, &text);
  return text;
}

}  // namespace gin
