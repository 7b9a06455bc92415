/*
 * Translates dialog and message box settings between script objects and the C++ structs. File
 * filters are strict: both fields must convert or the filter is refused. The two settings
 * converters are lenient: once the value is accepted as an object, each field is read on its own
 * and a refused one doesn't fail the whole. They write straight into the caller's struct, so its
 * initial values matter.
 */
#include "src/browser/dialog/api/dialog_settings_converter.h"

#include <string_view>

#include "engine/gin/converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/window/api/platform_window_converter.h"
#include "src/common/api/image_converter.h"

namespace binding {

namespace {

// The value of `key`, own or inherited (undefined when absent); false when reading it threw.
bool GetAny(v8::Isolate* isolate, v8::Local<v8::Object> object, std::string_view key, v8::Local<v8::Value>* out) {
  // An absent property still counts as success, with undefined as its value; the result is empty,
  // and this false, when a getter or proxy throws.
  return object->Get(isolate->GetCurrentContext(), gin::StringToSymbol(isolate, key)).ToLocal(out);
}

template <typename T>
bool GetAnyAs(v8::Isolate* isolate, v8::Local<v8::Object> object, std::string_view key, T* out) {
  v8::Local<v8::Value> value;
  // For an absent key the converter is given undefined, so whether the field changes then depends
  // on Converter<T>.
  return GetAny(isolate, object, key, &value) && Converter<T>::FromScript(isolate, value, out);
}

// The parent window named by `value`: none for null and undefined. Anything else must be a live window object;
// any other value is refused and the parent stays as it was.
bool ParentWindowFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, browser::PlatformWindow** out) {
  // An absent "window" read through GetAny arrives here as undefined and so clears the parent.
  if (value->IsNullOrUndefined()) {
    *out = nullptr;
    return true;
  }
  return ConvertFromScript(isolate, value, out);
}

v8::Local<v8::Value> ParentWindowToScript(v8::Isolate* isolate, browser::PlatformWindow* window) {
  return ConvertToScript(isolate, window);
}

}  // namespace

v8::Local<v8::Value> Converter<api::FileFilter>::ToScript(v8::Isolate* isolate, const api::FileFilter& filter) {
  // Temporary handles die with this scope; Escape carries the finished object out to the caller's
  // scope.
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("name", filter.name);
  dict.Set("extensions", filter.extensions);
  return scope.Escape(dict.GetHandle());
}

bool Converter<api::FileFilter>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::FileFilter* out) {
  // The empty test must come first, since calling IsObject through an empty handle is invalid.
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // Filled aside and moved over at the end, so a filter with a good name but refused extensions
  // leaves `out` untouched.
  api::FileFilter filter;
  if (!GetAnyAs(isolate, object, "name", &filter.name) ||
      !GetAnyAs(isolate, object, "extensions", &filter.extensions)) {
    return false;
  }
  *out = std::move(filter);
  return true;
}

// The keys written here are spelled as FromScript below reads them; change both together.
v8::Local<v8::Value> Converter<api::DialogSettings>::ToScript(v8::Isolate* isolate,
                                                              const api::DialogSettings& settings) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("window", ParentWindowToScript(isolate, settings.parent_window));
  dict.Set("title", settings.title);
  dict.Set("message", settings.message);
  dict.Set("buttonLabel", settings.button_label);
  dict.Set("nameFieldLabel", settings.name_field_label);
  dict.Set("defaultPath", settings.default_path);
  dict.Set("filters", settings.filters);
  dict.Set("showsTagField", settings.shows_tag_field);
  dict.Set("securityScopedBookmarks", settings.security_scoped_bookmarks);
  return scope.Escape(dict.GetHandle());
}

bool Converter<api::DialogSettings>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                api::DialogSettings* out) {
  // The one check that fails the conversion; after it the function returns true whatever the
  // fields hold.
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> window;
  // The result is ignored on purpose of leniency: a refused window keeps the earlier parent, which
  // is null in fresh settings, and the remaining fields are still read.
  if (GetAny(isolate, object, "window", &window)) ParentWindowFromScript(isolate, window, &out->parent_window);
  GetAnyAs(isolate, object, "title", &out->title);
  GetAnyAs(isolate, object, "message", &out->message);
  GetAnyAs(isolate, object, "buttonLabel", &out->button_label);
  GetAnyAs(isolate, object, "nameFieldLabel", &out->name_field_label);
  GetAnyAs(isolate, object, "defaultPath", &out->default_path);
  // Each element goes through the strict FileFilter converter above.
  GetAnyAs(isolate, object, "filters", &out->filters);
  GetAnyAs(isolate, object, "properties", &out->properties);
  GetAnyAs(isolate, object, "showsTagField", &out->shows_tag_field);
  GetAnyAs(isolate, object, "securityScopedBookmarks", &out->security_scoped_bookmarks);
  return true;
}

bool Converter<api::MessageBoxSettings>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                    api::MessageBoxSettings* out) {
  Dictionary dict;
  // Fields are read through a Dictionary here, not through GetAny, so the rules for absent keys
  // are those of Dictionary::Get.
  if (!ConvertFromScript(isolate, value, &dict)) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> window;
  if (dict.Get("window", &window)) ParentWindowFromScript(isolate, window, &out->parent_window);
  // Unlike the other fields, a failed read resets the type to 0, no kind, even if the caller's
  // struct held another value.
  if (!dict.Get("messageBoxType", &out->type)) out->type = 0;
  dict.Get("buttons", &out->buttons);
  // Read into a local because the field is optional: an id of 0 is stored as a real id, while a
  // failed read leaves the optional as it was, empty in fresh settings.
  int32_t id = 0;
  if (dict.Get("id", &id)) out->id = id;
  // Both button indexes start at -1 in fresh settings, which no real button has, as indexes count
  // from 0.
  dict.Get("defaultId", &out->default_id);
  dict.Get("cancelId", &out->cancel_id);
  dict.Get("title", &out->title);
  dict.Get("message", &out->message);
  dict.Get("detail", &out->detail);
  dict.Get("checkboxLabel", &out->checkbox_label);
  dict.Get("noLink", &out->no_link);
  dict.Get("checkboxChecked", &out->checkbox_checked);
  dict.Get("icon", &out->icon);
  dict.Get("textWidth", &out->text_width);
  return true;
}

}  // namespace binding
