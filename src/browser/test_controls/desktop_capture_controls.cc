/*
 * Sets up things for desktop capture to find: plain windows of a known colour, extra displays, and
 * a forced failure of device names. Script objects are read field by field over default values.
 * Created windows are remembered in one process-wide list, so that a single call can destroy them
 * all, while displays are added to the current screen and not tracked here.
 */
#include "src/browser/test_controls/desktop_capture_controls.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/memory/no_destructor.h"
#include "engine/content/browser/alternative_screen_capturer.h"
#include "engine/content/browser/desktop_media_list.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_test_controls.h"
#include "engine/win/window.h"
#include "src/binding/dictionary.h"
#include "src/binding/module_exports.h"

namespace test_controls {

namespace {

constexpr char kCaptureWindowClass[] = "KestraneCaptureTestWindow";

// The handles of the windows made by AddCaptureWindow and not yet removed.
std::vector<win::HWND>& CaptureWindows() {
  static base::NoDestructor<std::vector<win::HWND>> windows;
  return *windows;
}

// A visible top-level window from {title, x, y, width, height, color} (pixels; the colour 32-bit ARGB).
void AddCaptureWindow(v8::Isolate* isolate, v8::Local<v8::Object> description) {
  binding::Dictionary fields(isolate, description);
  std::string title;
  int32_t x = 0, y = 0, width = 100, height = 100;
  // Read as a double because an opaque colour does not fit an int32_t: 0xFFFFFFFF is 4294967295
  // and the limit is 2147483647. The cast below turns it back into 32 bits.
  double color = 0xFFFFFFFF;
  fields.Get("title", &title);
  fields.Get("x", &x);
  fields.Get("y", &y);
  fields.Get("width", &width);
  fields.Get("height", &height);
  fields.Get("color", &color);
  // The static's initializer runs once per process, since registering the same class name again
  // would fail; later calls reuse the stored result.
  static const bool registered = [] {
    win::WNDCLASSEX window_class;
    window_class.lpfnWndProc = win::DefWindowProc;
    window_class.lpszClassName = kCaptureWindowClass;
    return win::RegisterClassEx(&window_class) != 0;
  }();
  CHECK(registered) << "the capture test windows' class is not registered";
  win::HWND window = win::CreateWindowEx(0, kCaptureWindowClass, title.c_str(), win::WS_POPUP | win::WS_VISIBLE, x, y,
                                         width, height, nullptr, nullptr);
  CHECK(window) << "no capture test window";
  content::SetWindowCaptureColor(window, static_cast<uint32_t>(color));
  // Without this entry RemoveCaptureWindows could not find the window to destroy it.
  CaptureWindows().push_back(window);
}

void RemoveCaptureWindows() {
  for (win::HWND window : CaptureWindows()) win::DestroyWindow(window);
  // Cleared after the loop so that a second call does not destroy the same handles again.
  CaptureWindows().clear();
}

// A display of the virtual screen set at {x, y, width, height} (pixels), scale 1; its id.
double AddDisplayForCapture(v8::Isolate* isolate, v8::Local<v8::Object> bounds) {
  binding::Dictionary fields(isolate, bounds);
  // Fields that are left out stay 0, so width and height have to be given for a display with an
  // area.
  int32_t x = 0, y = 0, width = 0, height = 0;
  fields.Get("x", &x);
  fields.Get("y", &y);
  fields.Get("width", &width);
  fields.Get("height", &height);
  display::Screen* screen = display::Screen::Get();
  CHECK(screen) << "no display service";
  // Script numbers are doubles, which hold whole ids exactly up to 2^53.
  return static_cast<double>(display::ScreenTestControls(screen).AddDisplay(gfx::Rect(x, y, width, height), 1));
}

void FailCaptureDeviceNames(bool fail) { content::AlternativeScreenCapturer::SetDeviceNamesFailForTesting(fail); }

}  // namespace

void AddDesktopCaptureControls(binding::ModuleExports& members) {
  members.SetMethod("addCaptureWindow", &AddCaptureWindow)
      .SetMethod("removeCaptureWindows", &RemoveCaptureWindows)
      .SetMethod("addDisplayForCapture", &AddDisplayForCapture)
      .SetMethod("failCaptureDeviceNames", &FailCaptureDeviceNames);
}

}  // namespace test_controls
