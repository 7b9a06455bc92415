#pragma once

// File-dialog and message-box options from script, and file-dialog options back.
//
// File dialog: { window, title, message, buttonLabel, nameFieldLabel, defaultPath, filters, properties,
// showsTagField, securityScopedBookmarks }, read whether own or inherited; message box: { window,
// messageBoxType, buttons, id, defaultId, cancelId, title, message, detail, checkboxLabel, noLink,
// checkboxChecked, icon, textWidth }, own keys only. Every key is optional and a value of the wrong kind keeps the
// record's default (the icon takes an image object or the path of an image file), except that a message box without a
// numeric type gets type 0, and that an absent or null window means no parent. Only a value that is not an object
// fails.
//
// A filter is { name, extensions } with both required; a filter list is replaced only when every filter
// converts. Written file-dialog options never carry "properties".
//
// The window key takes the script object of a live base window. Base windows do not exist yet: until they do,
// every object given there is "not a base window" and leaves the parent as it was, and written options carry
// null.

#include <v8.h>

#include "src/binding/converter.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace binding {

template <>
struct Converter<api::FileFilter> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::FileFilter& filter);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::FileFilter* out);
};

template <>
struct Converter<api::DialogSettings> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::DialogSettings& settings);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::DialogSettings* out);
};

template <>
struct Converter<api::MessageBoxSettings> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::MessageBoxSettings* out);
};

}  // namespace binding
