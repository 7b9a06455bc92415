#include "engine/base/logging.h"
#include "engine/win/device_access.h"
#include "engine/win/dwm.h"
#include "engine/win/system_settings_internal.h"

namespace win {

namespace internal {

SystemSettings& GetSystemSettings() {
  static SystemSettings settings;
  return settings;
}

}  // namespace internal

HRESULT DwmGetColorizationColor(DWORD* colorization, BOOL* opaque_blend) {
  CHECK(colorization && opaque_blend);
  const internal::SystemSettings& settings = internal::GetSystemSettings();
  if (FAILED(settings.colorization_query_result)) return settings.colorization_query_result;
  *colorization = settings.colorization_color;
  *opaque_blend = 0;
  return S_OK;
}

HRESULT GetDeviceAccessActivationFactory() { return internal::GetSystemSettings().device_access_factory_result; }

HRESULT CreateDeviceAccessInformationFromDeviceClass(DeviceClass device_class, DeviceAccessStatus* status) {
  CHECK(status);
  const internal::SystemSettings& settings = internal::GetSystemSettings();
  if (FAILED(settings.device_access_information_result)) return settings.device_access_information_result;
  *status = device_class == DeviceClass::kAudioCapture ? settings.microphone_access : settings.camera_access;
  return S_OK;
}

}  // namespace win
