#pragma once

// Session and power notifications for windows, simulated: a window registered for the changes of its session
// hears WM_WTSSESSION_CHANGE (w: the change, l: the session's id); one registered for suspend and resume hears
// WM_POWERBROADCAST (w: PBT_*). The test controls (SystemSettingsTestControls) send them. The process runs in
// session 1; reading its session id can be made to fail.

#include "engine/win/win_types.h"

namespace win {

inline constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;

// WM_WTSSESSION_CHANGE codes.
inline constexpr WPARAM WTS_SESSION_LOCK = 0x7;
inline constexpr WPARAM WTS_SESSION_UNLOCK = 0x8;
// WM_POWERBROADCAST codes.
inline constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0xA;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x12;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x7;
inline constexpr WPARAM PBT_APMSUSPEND = 0x4;

struct PowerNotification;
using HPOWERNOTIFY = PowerNotification*;

BOOL WTSRegisterSessionNotification(HWND window, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND window);
// `recipient` is a window handle (DEVICE_NOTIFY_WINDOW_HANDLE); null when it is not a window.
HPOWERNOTIFY RegisterSuspendResumeNotification(HWND recipient, DWORD flags);
BOOL UnregisterSuspendResumeNotification(HPOWERNOTIFY registration);

DWORD GetCurrentProcessId();
BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

}  // namespace win
