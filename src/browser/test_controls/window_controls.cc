#include "src/browser/test_controls/window_controls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/views/widget/widget.h"
#include "engine/win/taskbar.h"
#include "engine/win/window.h"
#include "engine/win/window_test_controls.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/id_tracked_object.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window.h"

namespace test_controls {

namespace {

constexpr std::array<binding::EnumNameEntry, 8> kSizingEdges{{
    binding::EnumName("bottom", static_cast<int32_t>(win::WMSZ_BOTTOM)),
    binding::EnumName("bottom-left", static_cast<int32_t>(win::WMSZ_BOTTOMLEFT)),
    binding::EnumName("bottom-right", static_cast<int32_t>(win::WMSZ_BOTTOMRIGHT)),
    binding::EnumName("left", static_cast<int32_t>(win::WMSZ_LEFT)),
    binding::EnumName("right", static_cast<int32_t>(win::WMSZ_RIGHT)),
    binding::EnumName("top", static_cast<int32_t>(win::WMSZ_TOP)),
    binding::EnumName("top-left", static_cast<int32_t>(win::WMSZ_TOPLEFT)),
    binding::EnumName("top-right", static_cast<int32_t>(win::WMSZ_TOPRIGHT)),
}};
static_assert(binding::IsSortedByName(kSizingEdges));

win::RECT ToRect(const gfx::Rect& rect) { return {rect.x(), rect.y(), rect.right(), rect.bottom()}; }
gfx::Rect FromRect(const win::RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The native handle of the open window with `id`; null, with the Error thrown, when there is none.
win::HWND FindWindow(binding::CallArguments* args, int32_t id) {
  browser::BrowserProcessObject* process_object = browser::BrowserProcessObject::Get();
  if (process_object && id != 0) {
    for (browser::PlatformWindow* window : process_object->window_list()->GetWindows()) {
      if (binding::IdTrackedObjectBase::GetIdFromWrappedClass(window) != id) continue;
      win::HWND handle = window->widget() ? window->widget()->GetNativeWindow() : nullptr;
      if (handle && win::IsWindow(handle)) return handle;
    }
  }
  args->ThrowErrorMessage(kNoSuchWindowMessage);
  return nullptr;
}

void DragWindowEdge(binding::CallArguments* args, int32_t id, v8::Local<v8::Value> edge_name,
                    const gfx::Rect& proposed_in_pixels) {
  int32_t edge = 0;
  if (!binding::LookupEnumByName(args->isolate(), edge_name, kSizingEdges, &edge)) {
    return args->ThrowErrorMessage("Not a window edge");
  }
  if (win::HWND window = FindWindow(args, id)) {
    win::WindowTestControls::DragEdge(window, static_cast<win::WPARAM>(edge), ToRect(proposed_in_pixels));
  }
}

void DragWindowCaption(binding::CallArguments* args, int32_t id, const gfx::Rect& proposed_in_pixels) {
  if (win::HWND window = FindWindow(args, id)) win::WindowTestControls::DragMove(window, ToRect(proposed_in_pixels));
}

template <void (*kAction)(win::HWND)>
void OnWindow(binding::CallArguments* args, int32_t id) {
  if (win::HWND window = FindWindow(args, id)) kAction(window);
}

void RightClick(binding::CallArguments* args, int32_t id, const gfx::Point& client_point) {
  if (win::HWND window = FindWindow(args, id)) {
    win::WindowTestControls::RightClick(window, {client_point.x(), client_point.y()});
  }
}

void AppCommand(binding::CallArguments* args, int32_t id, int32_t command) {
  if (win::HWND window = FindWindow(args, id)) win::WindowTestControls::AppCommand(window, command);
}

double RequestAccessibleObject(binding::CallArguments* args, int32_t id, int32_t object_id) {
  win::HWND window = FindWindow(args, id);
  if (!window) return 0;
  return static_cast<double>(win::WindowTestControls::RequestAccessibleObject(window, object_id));
}

void ClickThumbnailButton(binding::CallArguments* args, int32_t id, uint32_t button_id) {
  if (win::HWND window = FindWindow(args, id)) win::WindowTestControls::ClickThumbnailButton(window, button_id);
}

// Message numbers and parameters as numbers (parameters may be negative); the procedure's answer back.
double SendWindowMessage(binding::CallArguments* args, int32_t id, uint32_t message, double w, double l) {
  win::HWND window = FindWindow(args, id);
  if (!window) return 0;
  return static_cast<double>(win::SendMessage(window, message, static_cast<win::WPARAM>(static_cast<int64_t>(w)),
                                              static_cast<win::LPARAM>(static_cast<int64_t>(l))));
}

v8::Local<v8::Value> GetWindowRectInPixels(binding::CallArguments* args, int32_t id) {
  win::HWND window = FindWindow(args, id);
  win::RECT rect;
  if (!window || !win::GetWindowRect(window, &rect)) return v8::Null(args->isolate());
  return binding::Converter<gfx::Rect>::ToScript(args->isolate(), FromRect(rect));
}

// {overlayIcon, overlayDescription, progressState, progressCompleted, progressTotal, thumbnailButtonsAdded,
//  thumbnailButtons: [{id, icon, tooltip, flags}], thumbnailClip, thumbnailTooltip}; icons as booleans.
v8::Local<v8::Value> GetTaskbarRecord(binding::CallArguments* args, int32_t id) {
  v8::Isolate* isolate = args->isolate();
  win::HWND window = FindWindow(args, id);
  if (!window) return v8::Null(isolate);
  std::optional<win::TaskbarRecord> record = win::GetTaskbarRecord(window);
  if (!record) return v8::Null(isolate);
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("overlayIcon", record->overlay_icon != nullptr);
  result.Set("overlayDescription", record->overlay_description);
  result.Set("progressState", static_cast<int32_t>(record->progress_state));
  result.Set("progressCompleted", static_cast<double>(record->progress_completed));
  result.Set("progressTotal", static_cast<double>(record->progress_total));
  result.Set("thumbnailButtonsAdded", record->thumbnail_buttons_added);
  std::vector<v8::Local<v8::Value>> buttons;
  for (const win::ThumbnailButton& button : record->thumbnail_buttons) {
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("id", button.id);
    entry.Set("icon", button.icon != nullptr);
    entry.Set("tooltip", button.tooltip);
    entry.Set("flags", button.flags);
    buttons.push_back(entry.GetHandle());
  }
  result.Set("thumbnailButtons", buttons);
  if (record->thumbnail_clip) {
    result.Set("thumbnailClip", FromRect(*record->thumbnail_clip));
  } else {
    result.Set("thumbnailClip", v8::Null(isolate).As<v8::Value>());
  }
  result.Set("thumbnailTooltip", record->thumbnail_tooltip);
  return result.GetHandle();
}

v8::Local<v8::Value> GetWindowShellProperty(binding::CallArguments* args, int32_t id, const std::string& key) {
  win::HWND window = FindWindow(args, id);
  if (!window) return v8::Null(args->isolate());
  std::optional<std::string> value = win::GetWindowShellProperty(window, key);
  if (!value) return v8::Null(args->isolate());
  return binding::Converter<std::string>::ToScript(args->isolate(), *value);
}

void EndSession(bool ending) { win::WindowTestControls::EndSession(ending); }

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
  using Controls = win::WindowTestControls;
  members.SetMethod("dragWindowEdge", &DragWindowEdge)
      .SetMethod("dragWindowCaption", &DragWindowCaption)
      .SetMethod("clickCloseButton", &OnWindow<&Controls::ClickCloseButton>)
      .SetMethod("doubleClickCaption", &OnWindow<&Controls::DoubleClickCaption>)
      .SetMethod("clickMinimize", &OnWindow<&Controls::ClickMinimize>)
      .SetMethod("clickMaximize", &OnWindow<&Controls::ClickMaximize>)
      .SetMethod("clickRestore", &OnWindow<&Controls::ClickRestore>)
      .SetMethod("rightClick", &RightClick)
      .SetMethod("appCommand", &AppCommand)
      .SetMethod("requestAccessibleObject", &RequestAccessibleObject)
      .SetMethod("clickThumbnailButton", &ClickThumbnailButton)
      .SetMethod("sendWindowMessage", &SendWindowMessage)
      .SetMethod("getWindowRectInPixels", &GetWindowRectInPixels)
      .SetMethod("getTaskbarRecord", &GetTaskbarRecord)
      .SetMethod("getWindowShellProperty", &GetWindowShellProperty)
      .SetMethod("endSession", &EndSession)
      .SetMethod("moveMouse", &MoveMouse)
      .SetMethod("setNamedMutexExists", &SetNamedMutexExists)
      .SetMethod("setModuleLoaded", &SetModuleLoaded)
      .SetMethod("recreateTaskbar", &RecreateTaskbar)
      .SetMethod("mouseHookCount", &MouseHookCount);
}

}  // namespace test_controls
