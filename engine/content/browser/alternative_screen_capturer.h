#pragma once

// The screen capturer that knows which monitor each screen of a screen list is, so that screens can be paired
// with the displays: supported here, and on by default. Its controller names the device behind each screen,
// in the screen list's order (the monitors' device names, engine/win/monitor.h), and a monitor's record gives
// the display it shows. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/win/monitor.h"

namespace content {

struct DesktopCaptureOptions {
  static DesktopCaptureOptions CreateDefault() { return DesktopCaptureOptions(); }

  bool allow_alternative_screen_capturer = true;
};

class AlternativeScreenCapturer {
 public:
  AlternativeScreenCapturer() = delete;

  static bool IsSupported();
  // False, with `names` untouched, when the query fails.
  static bool GetDeviceNames(std::vector<std::string>* names);

  // Until called again: the device-name query fails.
  static void SetDeviceNamesFailForTesting(bool fail);
};

// The display a monitor shows: the display service's display matching its rectangle; the invalid id without
// a display service.
int64_t DisplayIdFromMonitorInfo(const win::MONITORINFOEXW& info);

}  // namespace content
