#pragma once

// Native windows as scripts see them: the script object of the window object that owns the native window.
//
//   binding::ConvertToScript(isolate, native_window);     // the BaseWindow (or BrowserWindow), or null
//   browser::PlatformWindow* window = nullptr;
//   binding::ConvertFromScript(isolate, value, &window);   // only a live window object converts
//
// Main thread only.

#include <v8.h>

#include "src/binding/converter.h"
#include "src/browser/window/platform_window.h"

namespace binding {

template <>
struct Converter<browser::PlatformWindow*> {
  // Null for a null window, and for one whose window object is gone or closed.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, browser::PlatformWindow* window);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, browser::PlatformWindow** out);
};

}  // namespace binding
