/*
 * Answers monitor queries from the list that the installed provider returns, or from an empty list
 * when there is none. Each query asks the provider again and keeps nothing between calls, so a
 * handle is just a position in the current list and may mean another monitor once that list
 * changes.
 */
#include "engine/win/monitor.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/base/memory/no_destructor.h"

namespace win {

namespace {

// The fields add up as 4 + 16 + 16 + 4 + 32 x 2 = 104 bytes, with no padding.
static_assert(sizeof(MONITORINFOEXW) == 104, "the extended monitor record keeps the system's layout");

MonitorProvider& Provider() {
  static base::NoDestructor<MonitorProvider> provider;
  return *provider;
}

std::vector<SimulatedMonitor> Monitors() { return Provider() ? Provider()() : std::vector<SimulatedMonitor>(); }

// Handles are 1-based indexes, so that no monitor is null.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

}  // namespace

BOOL EnumDisplayMonitors(HDC /*dc*/, const RECT* /*clip*/, MONITORENUMPROC procedure, LPARAM data) {
  std::vector<SimulatedMonitor> monitors = Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    // The rectangle points into this call's own copy of the list, so the procedure must not keep
    // the pointer.
    if (!procedure(HandleOf(i), nullptr, &monitors[i].monitor, data)) break;
  }
  return 1;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info) {
  if (!info || info->cbSize != sizeof(MONITORINFOEXW)) return 0;
  const uintptr_t handle = reinterpret_cast<uintptr_t>(monitor);
  std::vector<SimulatedMonitor> monitors = Monitors();
  // With two monitors, handle 2 reads monitors[1] and is named DISPLAY2; handle 3 is refused.
  if (handle == 0 || handle > monitors.size()) return 0;
  const SimulatedMonitor& found = monitors[handle - 1];
  info->rcMonitor = found.monitor;
  info->rcWork = found.work;
  info->dwFlags = found.primary ? MONITORINFOF_PRIMARY : 0;
  const std::u16string name = MonitorDeviceName(handle - 1);
  // Clearing first and copying at most 31 characters keeps the name terminated.
  std::fill(std::begin(info->szDevice), std::end(info->szDevice), u'\0');
  std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), CCHDEVICENAME - 1), info->szDevice);
  return 1;
}

void SetMonitorProvider(MonitorProvider provider) { Provider() = std::move(provider); }

std::u16string MonitorDeviceName(size_t index) {
  std::u16string name = u"\\\\.\\DISPLAY";
  for (char digit : std::to_string(index + 1)) name.push_back(static_cast<char16_t>(digit));
  return name;
}

}  // namespace win
