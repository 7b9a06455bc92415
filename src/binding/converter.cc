#include "src/binding/converter.h"

namespace binding {

bool Converter<int32_t>::FromOtherNumber(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out) {
  if (value.IsEmpty()) return false;
  return gin::Converter<int32_t>::FromV8(isolate, value, out);
}

bool Converter<std::string>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  out->resize(string->Utf8Length(isolate));
  string->WriteUtf8(isolate, out->data(), static_cast<int>(out->size()), nullptr,
                    v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  return true;
}

}  // namespace binding
