/*
 * Gives permission types and their answers fixed 32-bit codes, so both can travel as plain
 * integers: RendererHost::QueryPermission takes an int32_t type and replies with 0 or 1.
 */
#pragma once

// The engine's permission types (1 to 48) and the answer to a permission request.

#include <cstdint>

namespace content {

// Zero names no permission. A cast from a plain integer accepts other values too, so the range
// needs its own check.
enum class PermissionType : int32_t {
  kMidiSysex = 1,
  kGeolocation = 2,
  kNotifications = 3,
  kProtectedMediaIdentifier = 4,
  kDurableStorage = 5,
  kBackgroundSync = 6,
  kMidi = 7,
  kAudioCapture = 8,
  kVideoCapture = 9,
  kBackgroundFetch = 10,
  kSensors = 11,
  kAccessibilityEvents = 12,
  kClipboardReadWrite = 13,
  kPaymentHandler = 14,
  kIdleDetection = 15,
  kPeriodicBackgroundSync = 16,
  kWakeLockScreen = 17,
  kWakeLockSystem = 18,
  kNfc = 19,
  kClipboardSanitizedWrite = 20,
  kVr = 21,
  kAr = 22,
  kStorageAccessGrant = 23,
  kCameraPanTiltZoom = 24,
  kWindowManagement = 25,
  kLocalFonts = 26,
  kDisplayCapture = 27,
  kTopLevelStorageAccess = 28,
  kCapturedSurfaceControl = 29,
  kSmartCard = 30,
  kWebPrinting = 31,
  kSpeakerSelection = 32,
  kKeyboardLock = 33,
  kPointerLock = 34,
  kAutomaticFullscreen = 35,
  kHandTracking = 36,
  kWebAppInstallation = 37,
  kPointerLockWithOptions = 38,
  kKeyboardLockWithOptions = 39,
  kLocalNetworkAccess = 40,
  kMediaKeySystem = 41,
  kFullscreen = 42,
  kOpenExternal = 43,
  kSerial = 44,
  kHid = 45,
  kUsb = 46,
  kClipboardRead = 47,
  kFileSystem = 48,
  // Must follow the last entry: with a new type 49 and this left at 48, a range check would reject
  // it.
  kMaxValue = kFileSystem,
};

// Zero is kGranted, so a value-initialised status means granted.
enum class PermissionStatus : int32_t { kGranted = 0, kDenied = 1 };

}  // namespace content
