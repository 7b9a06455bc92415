#pragma once

// Monitors, simulated: the displays that the display service answers with (display::Screen installs itself
// as the provider while it is the process's), in its order, named "\\.\DISPLAY1", "\\.\DISPLAY2", ...
// Without a provider there are none. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/win/win_types.h"

namespace win {

struct MonitorHandle;
using HMONITOR = MonitorHandle*;
struct DeviceContextHandle;
using HDC = DeviceContextHandle*;

inline constexpr DWORD MONITORINFOF_PRIMARY = 1;
inline constexpr int CCHDEVICENAME = 32;

// The extended record (104 bytes): cbSize must be set to its size before the call.
struct MONITORINFOEXW {
  DWORD cbSize = 0;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;
  char16_t szDevice[CCHDEVICENAME] = {};
};

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC dc, RECT* monitor_rect, LPARAM data);

// Every monitor (the device context and clip rectangle are not supported: pass null); stops when the procedure
// answers FALSE.
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC procedure, LPARAM data);
// FALSE for an unknown monitor or a record whose cbSize is not sizeof(MONITORINFOEXW).
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info);

// What the provider gives for one monitor, in physical pixels.
struct SimulatedMonitor {
  RECT monitor;
  RECT work;
  bool primary = false;
};
using MonitorProvider = std::function<std::vector<SimulatedMonitor>()>;
void SetMonitorProvider(MonitorProvider provider);

// The device name of the monitor at `index` (0 based).
std::u16string MonitorDeviceName(size_t index);

}  // namespace win
