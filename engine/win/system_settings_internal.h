#pragma once

// The simulated system settings behind dwm.h and device_access.h, shared with their test controls.

#include <vector>

#include "engine/win/device_access.h"
#include "engine/win/win_types.h"

namespace win::internal {

struct SystemSettings {
  DWORD colorization_color = 0xC40078D7;
  HRESULT colorization_query_result = S_OK;
  HRESULT device_access_factory_result = S_OK;
  HRESULT device_access_information_result = S_OK;
  DeviceAccessStatus microphone_access = DeviceAccessStatus::kAllowed;
  DeviceAccessStatus camera_access = DeviceAccessStatus::kAllowed;
  DWORD session_id = 1;
  bool session_id_query_fails = false;
  // The windows registered for their session's changes, and for suspend and resume.
  std::vector<HWND> session_windows;
  std::vector<HWND> power_windows;
};

// The process's settings; used on the main thread.
SystemSettings& GetSystemSettings();

}  // namespace win::internal
