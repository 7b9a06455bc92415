/*
 * Backs the typed accessors of the header with untyped reads and writes on the script object, so
 * the templates only convert. Lookups run in the isolate's current context, so one must be
 * entered. A script exception or a refused property comes back as false.
 */
#include "src/binding/dictionary.h"

#include <utility>

namespace binding {

Dictionary Dictionary::CreateEmpty(v8::Isolate* isolate) { return Dictionary(isolate, v8::Object::New(isolate)); }

bool Dictionary::GetOwnValue(std::string_view key, v8::Local<v8::Value>* out) const {
  if (object_.IsEmpty()) return false;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::Local<v8::String> name = gin::StringToSymbol(isolate_, key);
  // Asking for an own property first keeps inherited values out, and tells an absent key from one
  // that holds undefined.
  if (name.IsEmpty() || !object_->HasOwnProperty(context, name).FromMaybe(false)) return false;
  return object_->Get(context, name).ToLocal(out);
}

bool Dictionary::SetValue(std::string_view key, v8::Local<v8::Value> value) {
  v8::Local<v8::String> name = gin::StringToSymbol(isolate_, key);
  // An empty value is how a failed conversion arrives here. The object itself is not checked, so
  // callers must rule out an empty handle first.
  if (name.IsEmpty() || value.IsEmpty()) return false;
  // Defining the property, unlike an ordinary assignment, runs no setter, not even one inherited
  // from the prototype. A frozen object gives false.
  return object_->CreateDataProperty(isolate_->GetCurrentContext(), name, value).FromMaybe(false);
}

namespace {

v8::Local<v8::Private> HiddenKey(v8::Isolate* isolate, std::string_view key) {
  // ForApi returns the same private symbol for the same name throughout the isolate, which is how
  // a later read finds what an earlier write stored.
  return v8::Private::ForApi(isolate, gin::StringToSymbol(isolate, key));
}

}  // namespace

bool Dictionary::GetHiddenValue(std::string_view key, v8::Local<v8::Value>* out) const {
  if (object_.IsEmpty()) return false;
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  v8::Local<v8::Private> name = HiddenKey(isolate_, key);
  // GetPrivate gives undefined for a missing key, which a handle type could accept as a value.
  if (!object_->HasPrivate(context, name).FromMaybe(false)) return false;
  return object_->GetPrivate(context, name).ToLocal(out);
}

bool Dictionary::SetHiddenValue(std::string_view key, v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return false;
  return object_->SetPrivate(isolate_->GetCurrentContext(), HiddenKey(isolate_, key), value).FromMaybe(false);
}

bool Dictionary::SetOneTimeMethod(std::string_view key, TranslatedCallback callback) {
  if (object_.IsEmpty()) return false;
  v8::HandleScope scope(isolate_);
  return SetValue(key, CreateFunctionFromCallback(isolate_, std::move(callback), /*one_time=*/true));
}

bool Dictionary::SetFunction(std::string_view key, v8::Local<v8::FunctionTemplate> function_template) {
  if (object_.IsEmpty()) return false;
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Function> function;
  if (!function_template->GetFunction(isolate_->GetCurrentContext()).ToLocal(&function)) return false;
  return SetValue(key, function);
}

v8::Local<v8::Value> Converter<Dictionary>::ToScript(v8::Isolate* isolate, const Dictionary& dictionary) {
  if (dictionary.GetHandle().IsEmpty()) return v8::Undefined(isolate);
  return dictionary.GetHandle();
}

bool Converter<Dictionary>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, Dictionary* out) {
  // Arrays and functions are objects too and are accepted; null and primitives are not.
  if (value.IsEmpty() || !value->IsObject()) return false;
  *out = Dictionary(isolate, value.As<v8::Object>());
  return true;
}

}  // namespace binding
