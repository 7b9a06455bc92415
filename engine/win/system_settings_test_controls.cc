#include "engine/win/system_settings_test_controls.h"

#include "engine/win/system_settings_internal.h"
#include "engine/win/window.h"

namespace win {

// static
void SystemSettingsTestControls::ChangeColorizationColor(DWORD colorization) {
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

}  // namespace win
