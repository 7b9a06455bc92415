/*
 * Links the display service's displays with the system's monitors, by index when naming devices
 * and by rectangle when looking up an id.
 */
#include "engine/content/browser/alternative_screen_capturer.h"

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/display/display.h"
#include "engine/ui/display/screen.h"

namespace content {

namespace {

bool g_device_names_fail = false;

}  // namespace

// static
bool AlternativeScreenCapturer::IsSupported() { return true; }

// static
bool AlternativeScreenCapturer::GetDeviceNames(std::vector<std::string>* names) {
  DCHECK_ON_MAIN_THREAD();
  display::Screen* screen = display::Screen::Get();
  if (g_device_names_fail || !screen) return false;
  names->clear();
  // The count comes from the display service, the names from the monitor index: two displays ask
  // for monitors 0 and 1.
  for (size_t i = 0; i < screen->GetAllDisplays().size(); ++i) {
    names->push_back(base::UTF16ToUTF8(win::MonitorDeviceName(i)));
  }
  return true;
}

// static
void AlternativeScreenCapturer::SetDeviceNamesFailForTesting(bool fail) { g_device_names_fail = fail; }

int64_t DisplayIdFromMonitorInfo(const win::MONITORINFOEXW& info) {
  display::Screen* screen = display::Screen::Get();
  if (!screen) return display::Display::kInvalidId;
  gfx::Rect rect;
  // The record holds edges, not a size: left 1920 and right 3840 give a width of 1920.
  rect.SetByBounds(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom);
  return screen->GetDisplayMatchingInPixels(rect).id();
}

}  // namespace content
