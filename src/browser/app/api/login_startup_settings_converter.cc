/*
 * Carries login-item settings between the native structs and script objects. Reading fills the
 * caller's struct key by key; writing builds a fresh object, whose launch items go through the
 * list converter, which converts them entry by entry. Each writer works in an escapable handle
 * scope, so its temporary handles end with the call and only the finished value gets out.
 */
#include "src/browser/app/api/login_startup_settings_converter.h"

#include "engine/base/logging.h"
#include "src/binding/dictionary.h"

namespace binding {

v8::Local<v8::Value> Converter<api::LoginStartupSettings>::ToScript(v8::Isolate* isolate,
                                                                    const api::LoginStartupSettings& settings) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("launchItems", settings.launch_items);
  dict.Set("executableWillLaunchAtLogin", settings.executable_will_launch_at_login);
  dict.Set("openAtLogin", settings.open_at_login);
  dict.Set("openAsHidden", settings.open_as_hidden);
  dict.Set("restoreState", settings.restore_state);
  dict.Set("wasOpenedAtLogin", settings.was_opened_at_login);
  dict.Set("wasOpenedAsHidden", settings.was_opened_as_hidden);
  return scope.Escape(dict.GetHandle());
}

bool Converter<api::LoginStartupSettings>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                      api::LoginStartupSettings* out) {
  Dictionary dict;
  // A value that is no dictionary fails here, before any field of the caller's struct has been
  // touched.
  if (!ConvertFromScript(isolate, value, &dict)) return false;
  // The results are ignored because each key is optional: { openAtLogin: true } read into a fresh
  // struct leaves enabled true and args empty.
  dict.Get("openAtLogin", &out->open_at_login);
  dict.Get("openAsHidden", &out->open_as_hidden);
  dict.Get("path", &out->path);
  dict.Get("args", &out->args);
  dict.Get("name", &out->name);
  dict.Get("enabled", &out->enabled);
  return true;
}

v8::Local<v8::Value> Converter<api::LoginStartupEntry>::ToScript(v8::Isolate* isolate,
                                                                 const api::LoginStartupEntry& entry) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("name", entry.name);
  dict.Set("path", entry.path);
  dict.Set("args", entry.args);
  dict.Set("scope", entry.scope);
  dict.Set("enabled", entry.enabled);
  return scope.Escape(dict.GetHandle());
}

v8::Local<v8::Value> Converter<api::LoginStartupEntryList>::ToScript(v8::Isolate* isolate,
                                                                     const api::LoginStartupEntryList& entries) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(entries.size()));
  for (uint32_t i = 0; i < entries.size(); ++i) {
    api::LoginStartupEntry copy = entries[i];
    v8::Local<v8::Value> element = Converter<api::LoginStartupEntry>::ToScript(isolate, copy);
    // An empty element, a thrown exception and a refused property all count as failure:
    // FromMaybe(false) folds the last two together, and only success goes on to the next entry.
    if (!element.IsEmpty() && array->CreateDataProperty(context, i, element).FromMaybe(false)) continue;
    // A fresh array refuses an element only while the isolate is being terminated.
    CHECK(isolate->IsExecutionTerminating()) << "a new array refused a login item";
    // The empty handle, not a partly filled array, tells the caller that the conversion was cut
    // short.
    return {};
  }
  return scope.Escape(array);
}

}  // namespace binding
