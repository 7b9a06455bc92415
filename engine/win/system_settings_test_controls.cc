/*
 * Lets tests change the shared settings record and play the system's part in telling windows about
 * it. Setters that only store a value take effect at the next query, while the colour, session and
 * power changes also send messages.
 */
#include "engine/win/system_settings_test_controls.h"

#include <vector>

#include "engine/win/system_settings_internal.h"
#include "engine/win/window.h"

namespace win {

// static
void SystemSettingsTestControls::ChangeColorizationColor(DWORD colorization) {
  // Stored before the broadcast, so a window that queries the colour while handling the message
  // gets the new one.
  internal::GetSystemSettings().colorization_color = colorization;
  SendMessage(HWND_BROADCAST, WM_DWMCOLORIZATIONCOLORCHANGED, colorization, 0);
}

// static
void SystemSettingsTestControls::SetColorizationQueryResult(HRESULT result) {
  internal::GetSystemSettings().colorization_query_result = result;
}

// static
void SystemSettingsTestControls::SetDeviceAccessStatus(DeviceClass device_class, DeviceAccessStatus status) {
  internal::SystemSettings& settings = internal::GetSystemSettings();
  (device_class == DeviceClass::kAudioCapture ? settings.microphone_access : settings.camera_access) = status;
}

// static
void SystemSettingsTestControls::SetDeviceAccessResults(HRESULT factory_result, HRESULT information_result) {
  internal::SystemSettings& settings = internal::GetSystemSettings();
  settings.device_access_factory_result = factory_result;
  settings.device_access_information_result = information_result;
}

// static
void SystemSettingsTestControls::ChangeSession(WPARAM change, DWORD session_id) {
  // A copy: a window may leave the list while it hears the change.
  const std::vector<HWND> windows = internal::GetSystemSettings().session_windows;
  for (HWND window : windows) {
    // Checked for each window, because an earlier one may have destroyed it while handling the
    // message.
    if (IsWindow(window)) SendMessage(window, WM_WTSSESSION_CHANGE, change, static_cast<LPARAM>(session_id));
  }
}

// static
void SystemSettingsTestControls::BroadcastPower(WPARAM code) {
  // Copied so that windows can register or unregister during the loop; one added meanwhile first
  // hears the next event.
  const std::vector<HWND> windows = internal::GetSystemSettings().power_windows;
  for (HWND window : windows) {
    if (IsWindow(window)) SendMessage(window, WM_POWERBROADCAST, code, 0);
  }
}

// static
void SystemSettingsTestControls::SetProcessSession(DWORD session_id, bool query_fails) {
  internal::SystemSettings& settings = internal::GetSystemSettings();
  // No message goes out; only later queries see the new session.
  settings.session_id = session_id;
  settings.session_id_query_fails = query_fails;
}

}  // namespace win
