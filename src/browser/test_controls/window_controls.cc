/*
 * Gives script tests direct reach to native windows and to the simulated desktop around them.
 * SendWindowMessage and GetWindowRectInPixels go through FindWindow first, which turns an id or a
 * window object into a native handle and raises the script error itself. The other functions need
 * no window and pass their arguments straight to the engine's window test controls.
 */
#include "src/browser/test_controls/window_controls.h"

#include <cstdint>
#include <string>

#include "engine/gin/converter.h"
#include "engine/ui/views/widget/widget.h"
#include "engine/win/window.h"
#include "engine/win/window_test_controls.h"
#include "src/binding/call_arguments.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/id_tracked_object.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window.h"

namespace test_controls {

namespace {

// Turns edges into an origin and a size: left 10 and right 110 give x 10 and width 100.
gfx::Rect FromRect(const win::RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The native handle of the open window named by `window`: its id, or an object (a window object) whose `id` is
// one; null, with the Error thrown, when no open window has it.
win::HWND FindWindow(binding::CallArguments* args, v8::Local<v8::Value> window) {
  v8::Isolate* isolate = args->isolate();
  int32_t id = 0;
  if (window->IsObject()) {
    v8::Local<v8::Value> id_value;
    // Reading `id` may run a getter of the script's. If that throws, its exception stays the
    // pending one and no second Error is raised.
    if (!window.As<v8::Object>()
             ->Get(isolate->GetCurrentContext(), gin::StringToSymbol(isolate, "id"))
             .ToLocal(&id_value)) {
      return nullptr;  // the getter threw
    }
    window = id_value;
  }
  binding::ConvertFromScript(isolate, window, &id);
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  // Id 0 counts as no id: it skips the search and ends in the Error below, as does a call without
  // a process object.
  if (process_object && id != 0) {
    for (browser::PlatformWindow* candidate : process_object->window_list()->GetWindows()) {
      if (binding::IdTrackedObjectBase::GetIdFromWrappedClass(candidate) != id) continue;
      // A window whose widget is gone or whose handle no longer names a window isn't returned,
      // even though its id matches.
      win::HWND handle = candidate->widget() ? candidate->widget()->GetNativeWindow() : nullptr;
      if (handle && win::IsWindow(handle)) return handle;
    }
  }
  args->ThrowErrorMessage(kNoSuchWindowMessage);
  return nullptr;
}

// Message numbers and parameters as numbers (parameters may be negative); the procedure's answer back.
double SendWindowMessage(binding::CallArguments* args, v8::Local<v8::Value> target, uint32_t message, double w,
                         double l) {
  win::HWND window = FindWindow(args, target);
  // The 0 is only a placeholder, since an exception is already pending here.
  if (!window) return 0;
  // The step through int64_t keeps negative parameters intact: -1 becomes a WPARAM with all bits
  // set, whereas converting a negative double straight to an unsigned type is undefined.
  return static_cast<double>(win::SendMessage(window, message, static_cast<win::WPARAM>(static_cast<int64_t>(w)),
                                              static_cast<win::LPARAM>(static_cast<int64_t>(l))));
}

v8::Local<v8::Value> GetWindowRectInPixels(binding::CallArguments* args, v8::Local<v8::Value> target) {
  win::HWND window = FindWindow(args, target);
  win::RECT rect;
  // Script sees this null only when the rectangle can't be read; without a window, the exception
  // from FindWindow is what reaches it.
  if (!window || !win::GetWindowRect(window, &rect)) return v8::Null(args->isolate());
  return binding::Converter<gfx::Rect>::ToScript(args->isolate(), FromRect(rect));
}

void MoveMouse(const gfx::Point& screen_point) {
  win::WindowTestControls::MoveMouse({screen_point.x(), screen_point.y()});
}

void SetNamedMutexExists(const std::string& name, bool exists) {
  win::WindowTestControls::SetNamedMutexExists(name, exists);
}

void SetModuleLoaded(const std::string& name, bool loaded) { win::WindowTestControls::SetModuleLoaded(name, loaded); }

void RecreateTaskbar() { win::WindowTestControls::RecreateTaskbar(); }

double MouseHookCount() { return static_cast<double>(win::WindowTestControls::MouseHookCount()); }

}  // namespace

void AddWindowControls(binding::ModuleExports& members) {
  members.SetMethod("sendWindowMessage", &SendWindowMessage)
      .SetMethod("getWindowRectInPixels", &GetWindowRectInPixels)
      .SetMethod("moveMouse", &MoveMouse)
      .SetMethod("setNamedMutexExists", &SetNamedMutexExists)
      .SetMethod("setModuleLoaded", &SetModuleLoaded)
      .SetMethod("recreateTaskbar", &RecreateTaskbar)
      .SetMethod("mouseHookCount", &MouseHookCount);
}

}  // namespace test_controls
