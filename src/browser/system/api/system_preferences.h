#pragma once

// The system-preferences module: the system's appearance and privacy settings. Five methods (the colour of a
// named interface element, the accent colour, whether the camera, the microphone or the screen may be used, a
// composition test that is always true, the animation settings) and two events: the accent colour changed
// (the desktop window manager's broadcast to a hidden top-level window of the object's own) and the system
// colours changed (the toolkit's notification, registered once the application is ready).
//
// Loaded in utility processes too: there the methods answer and nothing is set up, so no event is emitted.
//
// Main thread only. Both events are emitted synchronously, from inside the window procedure or the toolkit's
// notification. The destructor destroys the hidden window and ends both registrations, so no message or
// notification can reach a destroyed object.

#include <v8.h>

#include <memory>
#include <string>

#include "engine/base/values/values.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ui/gfx/system_colors.h"
#include "engine/win/device_access.h"
#include "engine/win/win_types.h"
#include "src/binding/error_raiser.h"
#include "src/browser/app/browser_application_observer.h"

namespace api {

inline constexpr char kSystemPreferencesExportName[] = "systemPreferences";
inline constexpr char kSystemPreferencesTypeName[] = "SystemPreferences";
inline constexpr char kAccentColorChangedEvent[] = "accent-color-changed";
inline constexpr char kSystemColorsChangedEvent[] = "color-changed";
inline constexpr char kUnknownColorErrorPrefix[] = "Unknown color: ";
inline constexpr char kInvalidMediaTypeError[] = "Invalid media type";
// Media access states.
inline constexpr char kMediaAccessGranted[] = "granted";
inline constexpr char kMediaAccessNotDetermined[] = "not-determined";
inline constexpr char kMediaAccessDenied[] = "denied";
inline constexpr char kMediaAccessRestricted[] = "restricted";
inline constexpr char kMediaAccessUnknown[] = "unknown";
// Keys of the animation settings.
inline constexpr char kRichAnimationKey[] = "shouldRenderRichAnimation";
inline constexpr char kScrollAnimationKey[] = "scrollAnimationsEnabledBySystem";
inline constexpr char kReducedMotionKey[] = "prefersReducedMotion";
// Verbose log lines of a device-access query that fails (followed by the failure code).
inline constexpr char kNoDeviceAccessFactoryLog[] = "No activation factory for device access:";
inline constexpr char kNoDeviceAccessInformationLog[] = "Device access information failed:";

void InitializeSystemPreferencesModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context, void* priv);

namespace system_preferences {

// 0xAARRGGBB as the eight lower-case hexadecimal digits of 0xRRGGBBAA.
std::string FormatAccentColor(win::DWORD colorization);

// The status of the class; a query that fails is not determined (status 0), never an answer of the user's.
win::DeviceAccessStatus QueryDeviceAccess(win::DeviceClass device_class);

}  // namespace system_preferences

class SystemPreferences : public gin::Wrappable<SystemPreferences>,
                          public browser::BrowserApplicationObserver,
                          public gfx::SystemColorObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The object with its wrapper, which owns it; null when no wrapper can be made.
  static SystemPreferences* Create(v8::Isolate* isolate);

  SystemPreferences(const SystemPreferences&) = delete;
  SystemPreferences& operator=(const SystemPreferences&) = delete;

  // The methods.
  std::string GetSystemColor(binding::ErrorRaiser errors, const std::string& name) const;
  std::string CurrentAccentColor() const;
  std::string MediaAccessState(binding::ErrorRaiser errors, const std::string& media_type) const;
  v8::Local<v8::Value> AnimationFlags(v8::Isolate* isolate) const;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kSystemPreferencesTypeName; }

  // browser::BrowserApplicationObserver:
  void OnFinishedLaunching(base::Value::Dict launch_info) override;
  // gfx::SystemColorObserver:
  void OnSystemColorsChanged() override;

 private:
  explicit SystemPreferences(v8::Isolate* isolate);
  ~SystemPreferences() override;

  void SetUpMessageWindow();
  static win::LRESULT StaticWindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l);
  win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l);

  v8::Isolate* const isolate_;
  win::HWND window_ = nullptr;
  bool observes_application_ = false;
  std::string last_accent_color_;
  std::unique_ptr<gfx::SystemColorObserverRegistration> color_registration_;
};

}  // namespace api
