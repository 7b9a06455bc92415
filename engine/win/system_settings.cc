/*
 * Answers colour, device access and session queries from one shared settings record, and keeps the
 * lists of windows that asked for session or power events. A query hands back its stored failure
 * before it writes any output. The messages themselves are sent elsewhere, by code that reads
 * these lists.
 */
#include <unistd.h>

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/win/device_access.h"
#include "engine/win/dwm.h"
#include "engine/win/session.h"
#include "engine/win/system_settings_internal.h"
#include "engine/win/window.h"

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
  // On failure neither output is written, so callers must check the result before using them.
  if (FAILED(settings.colorization_query_result)) return settings.colorization_query_result;
  *colorization = settings.colorization_color;
  *opaque_blend = 0;
  return S_OK;
}

HRESULT GetDeviceAccessActivationFactory() { return internal::GetSystemSettings().device_access_factory_result; }

// Any class other than audio capture gets the camera's status. The status is written only on
// success.
HRESULT CreateDeviceAccessInformationFromDeviceClass(DeviceClass device_class, DeviceAccessStatus* status) {
  CHECK(status);
  const internal::SystemSettings& settings = internal::GetSystemSettings();
  if (FAILED(settings.device_access_information_result)) return settings.device_access_information_result;
  *status = device_class == DeviceClass::kAudioCapture ? settings.microphone_access : settings.camera_access;
  return S_OK;
}

namespace {

// Adds `window` once; false when it is no window.
BOOL AddWindow(std::vector<HWND>& windows, HWND window) {
  if (!IsWindow(window)) return 0;
  // Registering a window twice still succeeds but keeps one entry, so one removal undoes both.
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  return 1;
}

// Answers 0 when the window was not in the list, as on a second removal.
BOOL RemoveWindow(std::vector<HWND>& windows, HWND window) { return std::erase(windows, window) > 0 ? 1 : 0; }

}  // namespace

BOOL WTSRegisterSessionNotification(HWND window, DWORD /*flags*/) {
  return AddWindow(internal::GetSystemSettings().session_windows, window);
}

BOOL WTSUnRegisterSessionNotification(HWND window) {
  return RemoveWindow(internal::GetSystemSettings().session_windows, window);
}

HPOWERNOTIFY RegisterSuspendResumeNotification(HWND recipient, DWORD /*flags*/) {
  if (!AddWindow(internal::GetSystemSettings().power_windows, recipient)) return nullptr;
  // The registration is the window handle itself under another type, which lets the unregister
  // call cast it back and find the entry.
  return reinterpret_cast<HPOWERNOTIFY>(recipient);
}

BOOL UnregisterSuspendResumeNotification(HPOWERNOTIFY registration) {
  return RemoveWindow(internal::GetSystemSettings().power_windows, reinterpret_cast<HWND>(registration));
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// The process id is ignored: any id gets the one stored session. On failure the output stays as it
// was.
BOOL ProcessIdToSessionId(DWORD /*process_id*/, DWORD* session_id) {
  CHECK(session_id);
  const internal::SystemSettings& settings = internal::GetSystemSettings();
  if (settings.session_id_query_fails) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *session_id = settings.session_id;
  return 1;
}

}  // namespace win
