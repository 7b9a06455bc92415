#include "src/binding/converter.h"

#include "engine/base/strings/string_util.h"

namespace binding {

bool Converter<int32_t>::FromOtherNumber(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out) {
  if (value.IsEmpty()) return false;
  return gin::Converter<int32_t>::FromV8(isolate, value, out);
}

bool Converter<std::string>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  // Most texts are ASCII, which is its own UTF-8: one copy of the one-byte form, then a check, instead of a
  // pass to measure the UTF-8 form and one to encode it.
  if (string->IsOneByte()) {
    const int length = string->Length();
    out->resize(static_cast<size_t>(length));
    string->WriteOneByte(isolate, reinterpret_cast<uint8_t*>(out->data()), 0, length, v8::String::NO_NULL_TERMINATION);
    if (base::IsStringASCII(*out)) return true;
  }
  out->resize(string->Utf8Length(isolate));
  string->WriteUtf8(isolate, out->data(), static_cast<int>(out->size()), nullptr,
                    v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  return true;
}

}  // namespace binding
