/*
 * Gives test scripts a way to act on a window as a user or the system would, and to read what the
 * taskbar and shell hold for it. The window functions reduce the script's window object to its
 * native handle through HandleOf and pass that to the window test controls or the taskbar layer.
 * Actions go in that direction only, while the readers copy the stored record into new script
 * values. AddBaseWindowControls binds them all to their script names.
 */
#include "src/browser/test_controls/base_window_controls.h"

#include "engine/base/strings/base64.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/png_codec.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/icon_util.h"
#include "engine/win/taskbar.h"
#include "engine/win/window_test_controls.h"
#include "src/binding/dictionary.h"
#include "src/binding/geometry_converter.h"
#include "src/browser/window/api/top_level_window.h"

namespace test_controls {

namespace {

using Controls = win::WindowTestControls;

// Both pointers are followed without a check, so the window object must still have its platform
// window when a control is called.
win::HWND HandleOf(api::TopLevelWindow* window) { return window->GetPlatformWindow()->GetNativeHandle(); }

// gfx::Rect holds an origin and a size, RECT holds four edges: x 10, y 20, width 300, height 200
// becomes {10, 20, 310, 220}.
win::RECT ToRect(const gfx::Rect& rect) { return {rect.x(), rect.y(), rect.right(), rect.bottom()}; }

void DragWindowEdge(api::TopLevelWindow* window, int32_t edge, const gfx::Rect& proposed) {
  // The edge travels as a WPARAM because that is where the system's sizing message carries it.
  Controls::DragEdge(HandleOf(window), static_cast<win::WPARAM>(edge), ToRect(proposed));
}

void DragWindow(api::TopLevelWindow* window, const gfx::Rect& proposed) {
  Controls::DragMove(HandleOf(window), ToRect(proposed));
}

void ClickCloseButton(api::TopLevelWindow* window) { Controls::ClickCloseButton(HandleOf(window)); }
void ClickMinimizeButton(api::TopLevelWindow* window) { Controls::ClickMinimize(HandleOf(window)); }
void ClickMaximizeButton(api::TopLevelWindow* window) { Controls::ClickMaximize(HandleOf(window)); }
void ClickRestoreButton(api::TopLevelWindow* window) { Controls::ClickRestore(HandleOf(window)); }
void DoubleClickCaption(api::TopLevelWindow* window) { Controls::DoubleClickCaption(HandleOf(window)); }

void RightClick(api::TopLevelWindow* window, int32_t x, int32_t y) { Controls::RightClick(HandleOf(window), {x, y}); }

void ClickThumbnailButton(api::TopLevelWindow* window, uint32_t button_id) {
  Controls::ClickThumbnailButton(HandleOf(window), button_id);
}

// Takes no window, unlike the other actions here, because the end of a session concerns the whole
// application.
void EndSession(bool ending) { Controls::EndSession(ending); }

void SendAppCommand(api::TopLevelWindow* window, int32_t command) { Controls::AppCommand(HandleOf(window), command); }

double RequestAccessibleObject(api::TopLevelWindow* window, int32_t object_id) {
  // Script numbers are doubles, which hold whole numbers exactly up to 2^53.
  return static_cast<double>(Controls::RequestAccessibleObject(HandleOf(window), object_id));
}

// The overlay icon as base64 PNG bytes; empty without an icon.
std::string OverlayIconPng(win::HICON icon) {
  // Each step runs only if the one before gave a result, so a missing icon, an unreadable one and
  // a failed encoding all end as the empty string.
  std::optional<gfx::Bitmap> bitmap = icon ? ui::IconToBitmap(icon) : std::nullopt;
  std::optional<std::vector<uint8_t>> png = bitmap ? gfx::PngCodec::Encode(*bitmap) : std::nullopt;
  if (!png) return std::string();
  // The size is passed explicitly because PNG data contains zero bytes, at which a plain C string
  // would end.
  return base::Base64Encode(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

v8::Local<v8::Value> TaskbarRecord(v8::Isolate* isolate, api::TopLevelWindow* window) {
  const std::optional<win::TaskbarRecord> record = win::GetTaskbarRecord(HandleOf(window));
  // Null means the taskbar has no record of the window, as opposed to a record with nothing set.
  if (!record) return v8::Null(isolate);
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate);
  result.Set("progressState", static_cast<int32_t>(record->progress_state));
  result.Set("progressCompleted", static_cast<double>(record->progress_completed));
  result.Set("progressTotal", static_cast<double>(record->progress_total));
  // Taken from the handle and not from the PNG text, so it stays true for an icon that cannot be
  // turned into a picture.
  result.Set("hasOverlayIcon", record->overlay_icon != nullptr);
  result.Set("overlayDescription", record->overlay_description);
  result.Set("overlayIconPng", OverlayIconPng(record->overlay_icon));
  std::vector<v8::Local<v8::Value>> buttons;
  for (const win::ThumbnailButton& button : record->thumbnail_buttons) {
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("tooltip", button.tooltip);
    // The flags go out as one combined number; a test picks out single bits itself.
    entry.Set("flags", static_cast<int32_t>(button.flags));
    buttons.push_back(entry.GetHandle());
  }
  result.Set("buttons", buttons);
  if (record->thumbnail_clip) {
    const win::RECT& clip = *record->thumbnail_clip;
    // The reverse of ToRect: the edges {10, 20, 110, 70} become x 10, y 20, width 100, height 50.
    result.Set("clip", gfx::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  } else {
    // The key is set in both cases, so a script reads null here and not undefined.
    result.Set("clip", v8::Null(isolate).As<v8::Value>());
  }
  result.Set("tooltip", record->thumbnail_tooltip);
  return result.GetHandle();
}

v8::Local<v8::Value> ShellProperty(v8::Isolate* isolate, api::TopLevelWindow* window, const std::string& key) {
  const std::optional<std::string> value = win::GetWindowShellProperty(HandleOf(window), key);
  // A property that is set but empty comes back as an empty string, and only an absent one as
  // null.
  if (!value) return v8::Null(isolate);
  return binding::ConvertToScript(isolate, *value);
}

}  // namespace

// The isolate that some of the functions take first is supplied by the binding; script arguments
// start with the parameter after it, so taskbarRecord is called with the window alone.
void AddBaseWindowControls(binding::ModuleExports& controls) {
  controls.SetMethod("dragWindowEdge", &DragWindowEdge)
      .SetMethod("dragWindow", &DragWindow)
      .SetMethod("clickCloseButton", &ClickCloseButton)
      .SetMethod("clickMinimizeButton", &ClickMinimizeButton)
      .SetMethod("clickMaximizeButton", &ClickMaximizeButton)
      .SetMethod("clickRestoreButton", &ClickRestoreButton)
      .SetMethod("doubleClickCaption", &DoubleClickCaption)
      .SetMethod("rightClick", &RightClick)
      .SetMethod("clickThumbnailButton", &ClickThumbnailButton)
      .SetMethod("endSession", &EndSession)
      .SetMethod("sendAppCommand", &SendAppCommand)
      .SetMethod("requestAccessibleObject", &RequestAccessibleObject)
      .SetMethod("taskbarRecord", &TaskbarRecord)
      .SetMethod("shellProperty", &ShellProperty);
}

}  // namespace test_controls
