#pragma once

// Login-item settings from script and back.
//
// Read: { openAtLogin, openAsHidden, path, args, name, enabled }, own keys, each optional (a value of the wrong
// kind keeps the field). Written: { launchItems, executableWillLaunchAtLogin, openAtLogin, openAsHidden,
// restoreState, wasOpenedAtLogin, wasOpenedAsHidden } (never the path, arguments, name or enabled flag), with
// each launch item as { name, path, args, scope, enabled }.

#include <v8.h>

#include "src/binding/converter.h"
#include "src/browser/app/api/login_startup_settings.h"

namespace binding {

template <>
struct Converter<api::LoginStartupSettings> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::LoginStartupSettings& settings);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::LoginStartupSettings* out);
};

template <>
struct Converter<api::LoginStartupEntry> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::LoginStartupEntry& entry);
};

template <>
struct Converter<api::LoginStartupEntryList> {
  // Empty only while the isolate is terminating.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const api::LoginStartupEntryList& entries);
};

}  // namespace binding
