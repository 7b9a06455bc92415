/*
 * Converts page records between native values and script through the name tables and the switch
 * below. Enums travel as strings: towards script a table is scanned by value, and from script
 * LookupEnumByName searches it by name. Records become plain objects whose fields pass through the
 * converters of their own types, so a referrer's policy uses the policy converter and each
 * resource statistic uses the one for a single type. The permission answer is the exception, going
 * from a boolean to a status number.
 */
#include "src/binding/content_record_converter.h"

#include "src/binding/dictionary.h"
#include "src/binding/url_converter.h"

namespace binding {

using content::PermissionType;
using content::ReferrerPolicy;

// kDefault has no entry because ToScript replaces it before the scan. The header's extern
// declaration gives the table external linkage, which constexpr alone would not, and it repeats
// the size, so a new token means changing the 8 in both places.
constexpr std::array<EnumNameEntry, 8> ReferrerPolicyNames{{
    EnumName("no-referrer", static_cast<int32_t>(ReferrerPolicy::kNever)),
    EnumName("no-referrer-when-downgrade", static_cast<int32_t>(ReferrerPolicy::kNoReferrerWhenDowngrade)),
    EnumName("origin", static_cast<int32_t>(ReferrerPolicy::kOrigin)),
    EnumName("origin-when-cross-origin", static_cast<int32_t>(ReferrerPolicy::kOriginWhenCrossOrigin)),
    EnumName("same-origin", static_cast<int32_t>(ReferrerPolicy::kSameOrigin)),
    EnumName("strict-origin", static_cast<int32_t>(ReferrerPolicy::kStrictOrigin)),
    EnumName("strict-origin-when-cross-origin", static_cast<int32_t>(ReferrerPolicy::kStrictOriginWhenCrossOrigin)),
    EnumName("unsafe-url", static_cast<int32_t>(ReferrerPolicy::kAlways)),
}};
// Breaks the build when an entry is added out of name order. Among the present names, "origin" has
// to stand before "origin-when-cross-origin".
static_assert(IsSortedByName(ReferrerPolicyNames));

constexpr std::array<EnumNameEntry, 3> StopFindActionNames{{
    EnumName("activateSelection", static_cast<int32_t>(content::StopFindAction::kActivateSelection)),
    EnumName("clearSelection", static_cast<int32_t>(content::StopFindAction::kClearSelection)),
    EnumName("keepSelection", static_cast<int32_t>(content::StopFindAction::kKeepSelection)),
}};
static_assert(IsSortedByName(StopFindActionNames));

// Many types to one name: where several cases share a return, script cannot tell them apart and
// the name cannot be mapped back to one type. The switch has no default label, so a compiler that
// checks enum switches can point out a type added later; at run time such a type gets the unknown
// name.
std::string_view PermissionTypeName(PermissionType type) {
  switch (type) {
    case PermissionType::kMidiSysex:
      return "midiSysex";
    case PermissionType::kGeolocation:
      return "geolocation";
    case PermissionType::kNotifications:
      return "notifications";
    case PermissionType::kProtectedMediaIdentifier:
    case PermissionType::kMediaKeySystem:
      return "mediaKeySystem";
    case PermissionType::kDurableStorage:
      return "persistentStorage";
    case PermissionType::kBackgroundSync:
      return "backgroundSync";
    case PermissionType::kMidi:
      return "midi";
    // Microphone and camera requests both arrive as "media"; the name alone does not say which was
    // asked for.
    case PermissionType::kAudioCapture:
    case PermissionType::kVideoCapture:
      return "media";
    case PermissionType::kBackgroundFetch:
      return "backgroundFetch";
    case PermissionType::kSensors:
      return "sensors";
    case PermissionType::kAccessibilityEvents:
      return "accessibilityEvents";
    // Combined read and write access is reported under the read name, while the sanitized write
    // further down has a name of its own.
    case PermissionType::kClipboardReadWrite:
    case PermissionType::kClipboardRead:
      return "clipboard-read";
    case PermissionType::kPaymentHandler:
      return "paymentHandler";
    case PermissionType::kIdleDetection:
      return "idleDetection";
    case PermissionType::kPeriodicBackgroundSync:
      return "periodicBackgroundSync";
    case PermissionType::kWakeLockScreen:
      return "screenWakeLock";
    case PermissionType::kWakeLockSystem:
      return "systemWakeLock";
    case PermissionType::kNfc:
      return "nfc";
    case PermissionType::kClipboardSanitizedWrite:
      return "clipboard-sanitized-write";
    case PermissionType::kStorageAccessGrant:
      return "storageAccess";
    case PermissionType::kCameraPanTiltZoom:
      return "cameraPanTiltZoom";
    case PermissionType::kWindowManagement:
      return "windowManagement";
    case PermissionType::kLocalFonts:
      return "localFonts";
    case PermissionType::kDisplayCapture:
      return "displayCapture";
    case PermissionType::kTopLevelStorageAccess:
      return "topLevelStorageAccess";
    case PermissionType::kCapturedSurfaceControl:
      return "capturedSurfaceControl";
    case PermissionType::kSmartCard:
      return "smartCard";
    case PermissionType::kWebPrinting:
      return "webPrinting";
    case PermissionType::kSpeakerSelection:
      return "speakerSelection";
    case PermissionType::kKeyboardLock:
    case PermissionType::kKeyboardLockWithOptions:
      return "keyboardLock";
    case PermissionType::kPointerLock:
    case PermissionType::kPointerLockWithOptions:
      return "pointerLock";
    case PermissionType::kLocalNetworkAccess:
      return "localNetworkAccess";
    case PermissionType::kFullscreen:
      return "fullscreen";
    case PermissionType::kAutomaticFullscreen:
      return "automaticFullscreen";
    case PermissionType::kOpenExternal:
      return "openExternal";
    case PermissionType::kSerial:
      return "serial";
    case PermissionType::kHid:
      return "hid";
    case PermissionType::kUsb:
      return "usb";
    case PermissionType::kFileSystem:
      return "fileSystem";
    // Types the runtime has no name for yet.
    case PermissionType::kVr:
    case PermissionType::kAr:
    case PermissionType::kHandTracking:
    case PermissionType::kWebAppInstallation:
      break;
  }
  // Reached by the types that break out above and by a number outside the enum, so the function
  // returns a name for any input.
  return kUnknownPermissionName;
}

// The default does not survive a round trip: kDefault goes out as
// "strict-origin-when-cross-origin" and reads back as kStrictOriginWhenCrossOrigin.
v8::Local<v8::Value> Converter<ReferrerPolicy>::ToScript(v8::Isolate* isolate, ReferrerPolicy policy) {
  // The engine's default is the standard's default.
  if (policy == ReferrerPolicy::kDefault) policy = ReferrerPolicy::kStrictOriginWhenCrossOrigin;
  // A linear scan, as the table is ordered by name and not by value.
  for (const EnumNameEntry& entry : ReferrerPolicyNames) {
    if (entry.value == static_cast<int32_t>(policy))
      return Converter<std::string_view>::ToScript(isolate, entry.text());
  }
  // Only a value outside the table gets here. The text "default" is no entry of the table, so
  // FromScript does not take it back.
  return Converter<std::string_view>::ToScript(isolate, kDefaultReferrerPolicyName);
}

// Case is ignored here, unlike for the find-stop action: "Origin" and "ORIGIN" both give kOrigin.
bool Converter<ReferrerPolicy>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ReferrerPolicy* out) {
  return LookupEnumByName(isolate, value, ReferrerPolicyNames, out, LowerCaseAscii());
}

v8::Local<v8::Value> Converter<content::Referrer>::ToScript(v8::Isolate* isolate, const content::Referrer& referrer) {
  // Handles made while filling the object are released on return; only the object itself is
  // escaped to the caller's scope.
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("url", referrer.url.spec());
  dict.Set("policy", referrer.policy);
  return scope.Escape(dict.GetHandle());
}

bool Converter<content::Referrer>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                              content::Referrer* out) {
  Dictionary dict;
  // Filled locally and moved to `out` once both keys have been read, so a good "url" with a bad
  // "policy" leaves `out` as it was.
  content::Referrer referrer;
  if (!ConvertFromScript(isolate, value, &dict) || !dict.Get("url", &referrer.url) ||
      !dict.Get("policy", &referrer.policy)) {
    return false;
  }
  *out = std::move(referrer);
  return true;
}

v8::Local<v8::Value> Converter<PermissionType>::ToScript(v8::Isolate* isolate, PermissionType type) {
  return Converter<std::string_view>::ToScript(isolate, PermissionTypeName(type));
}

bool Converter<InvertedBool>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, InvertedBool* out) {
  bool granted = false;
  if (!Converter<bool>::FromScript(isolate, value, &granted)) return false;
  // Stores the status number and not the boolean. Granted is 0 and denied is 1, so writing
  // `granted` as a number would swap the two answers.
  out->status =
      static_cast<int32_t>(granted ? content::PermissionStatus::kGranted : content::PermissionStatus::kDenied);
  return true;
}

bool Converter<content::StopFindAction>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                    content::StopFindAction* out) {
  return LookupEnumByName(isolate, value, StopFindActionNames, out);
}

v8::Local<v8::Value> Converter<content::ResourceTypeStat>::ToScript(v8::Isolate* isolate,
                                                                    const content::ResourceTypeStat& stat) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("count", stat.count);
  // The byte counts go out as doubles, script's number type: 2**53 is exact, but 2**53 + 1 arrives
  // as 2**53.
  dict.Set("size", static_cast<double>(stat.size));
  dict.Set("liveSize", static_cast<double>(stat.live_size));
  return scope.Escape(dict.GetHandle());
}

// Each field becomes a nested object made by the converter above, which escapes its result into
// this scope; this scope then escapes only the outer object.
v8::Local<v8::Value> Converter<content::ResourceTypeStats>::ToScript(v8::Isolate* isolate,
                                                                     const content::ResourceTypeStats& stats) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("images", stats.images);
  dict.Set("scripts", stats.scripts);
  dict.Set("cssStyleSheets", stats.css_style_sheets);
  dict.Set("xslStyleSheets", stats.xsl_style_sheets);
  dict.Set("fonts", stats.fonts);
  dict.Set("other", stats.other);
  return scope.Escape(dict.GetHandle());
}

}  // namespace binding
