/*
 * Reads and writes named properties on the script object a dictionary holds. The typed templates
 * in the header convert values and pass through GetValue and SetValue here, which report failure
 * as false; the converter lets a whole dictionary cross between script and native code.
 */
#include "engine/gin/dictionary.h"

namespace gin {

Dictionary::Dictionary(v8::Isolate* isolate) : isolate_(isolate) {}

Dictionary::Dictionary(v8::Isolate* isolate, v8::Local<v8::Object> object) : isolate_(isolate), object_(object) {}

Dictionary Dictionary::CreateEmpty(v8::Isolate* isolate) { return Dictionary(isolate, v8::Object::New(isolate)); }

bool Dictionary::GetValue(std::string_view key, v8::Local<v8::Value>* out) {
  if (object_.IsEmpty()) return false;
  v8::Local<v8::String> name = StringToSymbol(isolate_, key);
  v8::Local<v8::Value> value;
  // Get comes back empty when a getter or proxy trap throws, so `out` is written only after a
  // completed read.
  if (name.IsEmpty() || !object_->Get(isolate_->GetCurrentContext(), name).ToLocal(&value)) return false;
  if (value->IsUndefined()) return false;
  *out = value;
  return true;
}

bool Dictionary::SetValue(v8::Local<v8::Name> key, v8::Local<v8::Value> value) {
  if (object_.IsEmpty() || key.IsEmpty() || value.IsEmpty()) return false;
  // Defines the property directly, so a setter inherited under the same name does not run. An
  // exception gives Nothing, which becomes false.
  return object_->CreateDataProperty(isolate_->GetCurrentContext(), key, value).FromMaybe(false);
}

v8::Local<v8::Value> Converter<Dictionary>::ToV8(v8::Isolate* isolate, const Dictionary& dictionary) {
  if (dictionary.object().IsEmpty()) return v8::Undefined(isolate);
  return dictionary.object();
}

bool Converter<Dictionary>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, Dictionary* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  *out = Dictionary(isolate, value.As<v8::Object>());
  return true;
}

}  // namespace gin
