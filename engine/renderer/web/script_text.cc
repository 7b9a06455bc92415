/*
 * Converts between V8 strings and UTF-8, and builds private keys and JSON text on top of that;
 * JsonTextOf keeps its errors to itself, while ScriptText ends the process if V8 cannot make the
 * string.
 */
#include "engine/renderer/web/script_text.h"

namespace web {

std::string Utf8Of(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value utf8(isolate, value);
  // The length is passed along so that a text with embedded zero bytes is kept whole.
  return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

v8::Local<v8::String> ScriptText(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, std::string_view name) {
  return v8::Private::ForApi(isolate, ScriptText(isolate, name));
}

std::string JsonTextOf(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  if (value->IsUndefined() || value->IsFunction() || value->IsSymbol()) return std::string();
  // Catches what Stringify throws, such as for a cycle or from a script's toJSON.
  v8::TryCatch try_catch(context->GetIsolate());
  v8::Local<v8::String> json;
  if (!v8::JSON::Stringify(context, value).ToLocal(&json)) return std::string();
  return Utf8Of(context->GetIsolate(), json);
}

}  // namespace web
