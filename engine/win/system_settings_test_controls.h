#pragma once

// The simulated system settings, for tests (test builds only).

#include "engine/win/device_access.h"
#include "engine/win/win_types.h"

namespace win {

class SystemSettingsTestControls {
 public:
  SystemSettingsTestControls() = delete;

  // The user picks another accent colour (0xAARRGGBB): the query answers it, and every top-level window hears
  // WM_DWMCOLORIZATIONCOLORCHANGED with the colour in w, at once.
  static void ChangeColorizationColor(DWORD colorization);
  // S_OK, or the failure the query answers.
  static void SetColorizationQueryResult(HRESULT result);

  static void SetDeviceAccessStatus(DeviceClass device_class, DeviceAccessStatus status);
  // The results of the two steps of a device-access query (S_OK: the step succeeds).
  static void SetDeviceAccessResults(HRESULT factory_result, HRESULT information_result);

  // A session's change (WTS_SESSION_*) for `session_id`: every window registered for session changes hears
  // it, whatever its session (each window decides whether the change is its own).
  static void ChangeSession(WPARAM change, DWORD session_id);
  // WM_POWERBROADCAST with `code` (PBT_*) to the windows registered for suspend and resume.
  static void BroadcastPower(WPARAM code);
  // The session the process runs in, and whether asking for it fails.
  static void SetProcessSession(DWORD session_id, bool query_fails);
};

}  // namespace win
