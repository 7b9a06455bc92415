/*
 * Offers scripts the system's colours, accent colour, device access states and animation settings,
 * and tells them when colours change. Construction makes a hidden window whose procedure finds the
 * object through the window's user data and emits an event when the accent colour differs from the
 * last one reported. System colour changes come through a separate registration, made at once if
 * the application is ready and otherwise when launching finishes. The object must be made and
 * destroyed on the main thread.
 */
#include "src/browser/system/api/system_preferences.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/gfx/animation_settings.h"
#include "engine/ui/window_creation_check.h"
#include "engine/win/dwm.h"
#include "engine/win/window.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/function_template.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/binding/module_exports.h"
#include "src/binding/util/color_util.h"
#include "src/browser/app/browser_application.h"
#include "src/runtime/process_type.h"

namespace api {

namespace {

constexpr char kMessageWindowClassName[] = "KestraneSystemPreferencesWindow";

// The interface elements scripts may ask for, with the system's colour index of each, sorted by name.
constexpr std::array<binding::EnumNameEntry, 30> kSystemColors{{
    binding::EnumName("3d-dark-shadow", 21),
    binding::EnumName("3d-face", 15),
    binding::EnumName("3d-highlight", 20),
    binding::EnumName("3d-light", 22),
    binding::EnumName("3d-shadow", 16),
    binding::EnumName("active-border", 10),
    binding::EnumName("active-caption", 2),
    binding::EnumName("active-caption-gradient", 27),
    binding::EnumName("app-workspace", 12),
    binding::EnumName("button-text", 18),
    binding::EnumName("caption-text", 9),
    binding::EnumName("desktop", 1),
    binding::EnumName("disabled-text", 17),
    binding::EnumName("highlight", 13),
    binding::EnumName("highlight-text", 14),
    binding::EnumName("hotlight", 26),
    binding::EnumName("inactive-border", 11),
    binding::EnumName("inactive-caption", 3),
    binding::EnumName("inactive-caption-gradient", 28),
    binding::EnumName("inactive-caption-text", 19),
    binding::EnumName("info-background", 24),
    binding::EnumName("info-text", 23),
    binding::EnumName("menu", 4),
    binding::EnumName("menu-highlight", 29),
    binding::EnumName("menu-text", 7),
    binding::EnumName("menubar", 30),
    binding::EnumName("scrollbar", 0),
    binding::EnumName("window", 5),
    binding::EnumName("window-frame", 6),
    binding::EnumName("window-text", 8),
}};
// A new colour has to go in at its place by name, with the array's size raised to match; an entry
// out of order stops the build here.
static_assert(binding::IsSortedByName(kSystemColors));

const char* MediaAccessText(win::DeviceAccessStatus status) {
  switch (status) {
    case win::DeviceAccessStatus::kAllowed:
      return kMediaAccessGranted;
    case win::DeviceAccessStatus::kUnspecified:
      return kMediaAccessNotDetermined;
    case win::DeviceAccessStatus::kDeniedByUser:
      return kMediaAccessDenied;
    case win::DeviceAccessStatus::kDeniedBySystem:
      return kMediaAccessRestricted;
  }
  // Reached only by a value outside the four cases. Leaving out a default lets the compiler warn
  // when an enumerator is added without a text.
  return kMediaAccessUnknown;
}

// The runtime's class of hidden windows, registered once for the process.
void RegisterMessageWindowClass(win::WNDPROC procedure) {
  // The static's initialiser runs on the first call only, so later objects reuse the class and
  // their procedure argument is ignored. Registering the same class name again would fail and end
  // the process at the check.
  static const bool registered = [procedure] {
    win::WNDCLASSEX window_class;
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = kMessageWindowClassName;
    CHECK(win::RegisterClassEx(&window_class) != 0) << "the system-preferences window class";
    return true;
  }();
  (void)registered;
}

}  // namespace

namespace system_preferences {

// Moves the alpha byte from the front to the back, from AARRGGBB to RRGGBBAA. For 0xC40078D4 the
// left shift gives 0x0078D400 and the right shift 0xC4, which together print as "0078d4c4".
std::string FormatAccentColor(win::DWORD colorization) {
  const uint32_t rgba = (colorization << 8) | (colorization >> 24);
  // Eight digits and the terminator. The zero padding keeps the length fixed; without it the
  // colour above would lose its two leading zeros.
  char text[9];
  std::snprintf(text, sizeof(text), "%08" PRIx32, rgba);
  return text;
}

// Works in two steps, first the factory and then the information for the device class. A failure
// in either is logged and answered as unspecified, so the script sees "not determined" rather than
// an error.
win::DeviceAccessStatus QueryDeviceAccess(win::DeviceClass device_class) {
  const win::HRESULT factory = win::GetDeviceAccessActivationFactory();
  if (win::FAILED(factory)) {
    LOG(VERBOSE) << kNoDeviceAccessFactoryLog << " " << factory;
    return win::DeviceAccessStatus::kUnspecified;
  }
  win::DeviceAccessStatus status = win::DeviceAccessStatus::kUnspecified;
  const win::HRESULT information = win::CreateDeviceAccessInformationFromDeviceClass(device_class, &status);
  if (win::FAILED(information)) {
    LOG(VERBOSE) << kNoDeviceAccessInformationLog << " " << information;
    return win::DeviceAccessStatus::kUnspecified;
  }
  return status;
}

}  // namespace system_preferences

gin::WrapperInfo SystemPreferences::kWrapperInfo;

// static
SystemPreferences* SystemPreferences::Create(v8::Isolate* isolate) {
  auto* preferences = new SystemPreferences(isolate);
  v8::Local<v8::Object> wrapper;
  // The constructor has already set up the window and observers, so the delete matters here: it
  // undoes them, as no wrapper will ever do so. Callers have to expect null.
  if (!preferences->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete preferences;
    return nullptr;
  }
  return preferences;
}

SystemPreferences::SystemPreferences(v8::Isolate* isolate) : isolate_(isolate) {
  DCHECK_ON_MAIN_THREAD();
  SetUpMessageWindow();
}

SystemPreferences::~SystemPreferences() {
  DCHECK_ON_MAIN_THREAD();
  // The flag records whether this object added itself to the application, which happens only when
  // it was made before the application was ready. The application may already be gone by now,
  // hence the second test.
  if (observes_application_) {
    if (browser::BrowserApplication* application = browser::BrowserApplication::Get())
      application->RemoveObserver(this);
  }
  color_registration_.reset();
  if (window_) {
    // Destroying a window sends it further messages during the call. With the user data cleared
    // first, those go to the default procedure instead of into an object that is being destroyed.
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
    win::DestroyWindow(window_);
  }
}

void SystemPreferences::SetUpMessageWindow() {
  // A utility process gets neither window nor observers, so no change events come from here; the
  // query methods do not depend on either.
  if (runtime::IsUtilityProcess()) return;
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  // When ready, the object registers for system colours right away. Before that it observes the
  // application and registers in OnFinishedLaunching. With no application at all it does neither,
  // but the window is still made.
  if (application && application->IsReady()) {
    color_registration_ = std::make_unique<gfx::SystemColorObserverRegistration>(this);
  } else if (application) {
    application->AddObserver(this);
    observes_application_ = true;
  }
  RegisterMessageWindowClass(&SystemPreferences::StaticWindowProc);
  // A top-level window, never shown: the colourisation message is a broadcast, which message-only windows miss.
  window_ = win::CreateWindowEx(0, kMessageWindowClassName, "", win::WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  ui::CheckWindowCreated(window_, win::GetLastError());
  // From here on the window's messages reach this object. The destructor has to clear the pointer
  // again before the object goes.
  win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
}

// static
win::LRESULT SystemPreferences::StaticWindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l) {
  auto* preferences = reinterpret_cast<SystemPreferences*>(win::GetWindowLongPtr(window, win::GWLP_USERDATA));
  // Messages sent while the window is still being created arrive before the user data is set, and
  // others arrive after it is cleared; both get the default handling.
  if (!preferences) return win::DefWindowProc(window, message, w, l);
  return preferences->WindowProc(window, message, w, l);
}

win::LRESULT SystemPreferences::WindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l) {
  if (message == win::WM_DWMCOLORIZATIONCOLORCHANGED) {
    std::string accent_color = system_preferences::FormatAccentColor(static_cast<win::DWORD>(w));
    // The system can broadcast the same colour more than once, and comparing the formatted text
    // keeps repeats from reaching scripts. Only this handler updates the remembered colour;
    // reading the accent colour through the getter leaves it alone.
    if (accent_color != last_accent_color_) {
      binding::EmitPreventableEventInWrapperContext(isolate_, this, kAccentColorChangedEvent, accent_color);
      last_accent_color_ = std::move(accent_color);
    }
  }
  // The colour message is passed on as well, since the handler only listens and does not consume
  // it.
  return win::DefWindowProc(window, message, w, l);
}

void SystemPreferences::OnFinishedLaunching(base::Value::Dict /*launch_info*/) {
  // Completes the set-up put off in SetUpMessageWindow for an object made before the application
  // was ready.
  color_registration_ = std::make_unique<gfx::SystemColorObserverRegistration>(this);
}

void SystemPreferences::OnSystemColorsChanged() {
  binding::EmitPreventableEventInWrapperContext(isolate_, this, kSystemColorsChangedEvent);
}

std::string SystemPreferences::GetSystemColor(binding::ErrorRaiser errors, const std::string& name) const {
  // The name is looked up in the table and its value is the index handed to the system: "menu"
  // asks for colour 4. An unknown name throws an error that ends with that name.
  const binding::EnumNameEntry* entry = binding::FindEnumEntry(kSystemColors, name);
  if (!entry) {
    errors.ThrowError(kUnknownColorErrorPrefix + name);
    return std::string();
  }
  return binding::util::ColorToRgbaHexString(gfx::GetSystemColor(entry->value), /*with_hash=*/true);
}

std::string SystemPreferences::CurrentAccentColor() const {
  win::DWORD colorization = 0;
  win::BOOL opaque_blend = 0;
  // A failed query gives an empty text and throws nothing, so scripts have to be ready for it. The
  // blend flag is there because the call requires it and is not used.
  if (win::FAILED(win::DwmGetColorizationColor(&colorization, &opaque_blend))) return std::string();
  return system_preferences::FormatAccentColor(colorization);
}

std::string SystemPreferences::MediaAccessState(binding::ErrorRaiser errors, const std::string& media_type) const {
  // The names are matched exactly, so "Camera" throws just as an unknown type does. The two device
  // types ask the system at every call, which means a change in the user's settings shows at the
  // next one.
  if (media_type == "microphone")
    return MediaAccessText(system_preferences::QueryDeviceAccess(win::DeviceClass::kAudioCapture));
  if (media_type == "camera")
    return MediaAccessText(system_preferences::QueryDeviceAccess(win::DeviceClass::kVideoCapture));
  // Screen capture needs no permission of the user's on this system: a fixed answer, no query.
  if (media_type == "screen") return kMediaAccessGranted;
  errors.ThrowError(kInvalidMediaTypeError);
  return std::string();
}

v8::Local<v8::Value> SystemPreferences::AnimationFlags(v8::Isolate* isolate) const {
  // Each call fills a new object, so a script that alters its result does not affect later
  // callers.
  binding::Dictionary flags = binding::Dictionary::CreateEmpty(isolate);
  flags.Set(kRichAnimationKey, gfx::AnimationSettings::QueryA());
  flags.Set(kScrollAnimationKey, gfx::AnimationSettings::QueryB());
  flags.Set(kReducedMotionKey, gfx::AnimationSettings::QueryC());
  return flags.GetHandle();
}

namespace {

// Backs isCompositionEnabled, whose answer is fixed and needs no query. It is bound without a type
// name because it uses no object.
bool ReturnTrue() { return true; }

}  // namespace

gin::ObjectTemplateBuilder SystemPreferences::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  const char* type_name = GetTypeName();
  auto member = [isolate, type_name](auto method) {
    return binding::CreateMemberFunctionTemplate(isolate, method, type_name);
  };
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, type_name)
      .SetMethod("getColor", member(&SystemPreferences::GetSystemColor))
      .SetMethod("getAccentColor", member(&SystemPreferences::CurrentAccentColor))
      .SetMethod("getMediaAccessStatus", member(&SystemPreferences::MediaAccessState))
      .SetMethod("isCompositionEnabled", binding::CreateMemberFunctionTemplate(isolate, &ReturnTrue, nullptr))
      .SetMethod("getAnimationSettings", member(&SystemPreferences::AnimationFlags));
}

void InitializeSystemPreferencesModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                       v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // Opened before Create so that the wrapper handle made in there stays alive in this scope. That
  // keeps the object from being collected between its creation and its export.
  v8::HandleScope handle_scope(isolate);
  SystemPreferences* preferences = SystemPreferences::Create(isolate);
  v8::Local<v8::Object> wrapper;
  // The null test comes first because Create returns null when wrapping fails. In that case the
  // process ends rather than running on without the export.
  CHECK(preferences && preferences->GetWrapper(isolate).ToLocal(&wrapper))
      << "the system-preferences object has no wrapper";
  binding::ModuleExports(exports, context).Set(kSystemPreferencesExportName, wrapper.As<v8::Value>());
}

}  // namespace api
