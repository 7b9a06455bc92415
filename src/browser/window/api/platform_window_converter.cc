/*
 * Converts between native windows and their script objects by way of api::TopLevelWindow: one
 * direction asks it for the window's script object, the other unwraps a script value to it and
 * takes its native window.
 */
#include "src/browser/window/api/platform_window_converter.h"

#include "src/browser/window/api/top_level_window.h"

namespace binding {

v8::Local<v8::Value> Converter<browser::PlatformWindow*>::ToScript(v8::Isolate* isolate,
                                                                   browser::PlatformWindow* window) {
  if (!window) return v8::Null(isolate);
  return api::TopLevelWindow::ScriptObjectOf(isolate, window);
}

bool Converter<browser::PlatformWindow*>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                     browser::PlatformWindow** out) {
  api::TopLevelWindow* window = nullptr;
  // `out` stays untouched on failure, so callers must test the result.
  if (!ConvertFromScript(isolate, value, &window)) return false;
  *out = window->GetPlatformWindow();
  return true;
}

}  // namespace binding
