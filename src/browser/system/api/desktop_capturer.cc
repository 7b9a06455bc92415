/*
 * Collects the windows and screens that can be captured and delivers them by calling a method on
 * the capturer's own script object. Start makes one media list for each kind asked for; each list
 * answers into OnListUpdated, which adds its sources and clears that kind's pending flag. Once
 * nothing is pending the gathered list goes to script, while missing device names end the run with
 * a failure message instead. Both endings pass through Finish, which drops the lists and the pin
 * that has kept the object alive since its creation.
 */
#include "src/browser/system/api/desktop_capturer.h"

#include <map>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/alternative_screen_capturer.h"
#include "engine/win/monitor.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/binding/function_template.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/module_exports.h"
#include "src/common/api/native_image.h"

namespace api {

namespace {

// Each monitor's device name with the display it shows; a later monitor of the same name wins.
std::map<std::string, int64_t> DisplayIdsByDeviceName() {
  std::vector<win::HMONITOR> monitors;
  // Windows takes a plain function pointer here, so the lambda captures nothing and receives the
  // vector through the LPARAM. The enumeration finishes before the call returns, so pointing at a
  // local is sound; returning 1 asks for the next monitor.
  win::EnumDisplayMonitors(
      nullptr, nullptr,
      [](win::HMONITOR monitor, win::HDC, win::RECT*, win::LPARAM data) -> win::BOOL {
        reinterpret_cast<std::vector<win::HMONITOR>*>(data)->push_back(monitor);
        return 1;
      },
      reinterpret_cast<win::LPARAM>(&monitors));
  std::map<std::string, int64_t> ids;
  for (win::HMONITOR monitor : monitors) {
    win::MONITORINFOEXW info;
    // Has to be set before the call: the size tells Windows that this is the extended structure,
    // the one with room for the device name.
    info.cbSize = sizeof(info);
    // A monitor that cannot be read is left out of the map, and a screen with its name then simply
    // gets no display id.
    if (!win::GetMonitorInfoW(monitor, &info)) continue;
    ids[base::UTF16ToUTF8(info.szDevice)] = content::DisplayIdFromMonitorInfo(info);
  }
  return ids;
}

v8::Local<v8::Value> SourceToScript(v8::Isolate* isolate, const DesktopCapturer::Source& source) {
  binding::Dictionary object = binding::Dictionary::CreateEmpty(isolate);
  object.Set(kSourceNameKey, base::UTF16ToUTF8(source.media.name));
  object.Set(kSourceIdKey, source.media.id.ToString());
  object.Set(kSourceThumbnailKey, NativeImage::Create(isolate, source.media.thumbnail).ToV8());
  // Empty for windows, and for screens that were not matched to a monitor.
  object.Set(kSourceDisplayIdKey, source.display_id);
  // The windows here bring no icons of their own: an asked-for icon is an empty image.
  const v8::Local<v8::Value> icon = source.fetch_icon ? v8::Local<v8::Value>(NativeImage::CreateBlank(isolate).ToV8())
                                                      : v8::Local<v8::Value>(v8::Null(isolate));
  object.Set(kSourceAppIconKey, icon);
  return object.GetHandle();
}

bool IsSystemPickerAvailable() { return false; }

}  // namespace

gin::WrapperInfo DesktopCapturer::kWrapperInfo;

// static
v8::Local<v8::Value> DesktopCapturer::Create(v8::Isolate* isolate) {
  auto* capturer = new DesktopCapturer(isolate);
  v8::Local<v8::Object> wrapper;
  if (!capturer->GetWrapper(isolate).ToLocal(&wrapper)) return v8::Undefined(isolate);
  // A strong handle to its own wrapper. Without it, script that drops the capturer while the lists
  // are still loading would let it be collected before it could answer.
  capturer->pin_.Reset(isolate, wrapper);
  if (gin::PerIsolateData* data = gin::PerIsolateData::From(isolate)) data->AddDisposeObserver(capturer);
  return wrapper;
}

DesktopCapturer::DesktopCapturer(v8::Isolate* isolate) : isolate_(isolate) {}

DesktopCapturer::~DesktopCapturer() = default;

gin::ObjectTemplateBuilder DesktopCapturer::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::Wrappable<DesktopCapturer>::GetObjectTemplateBuilder(isolate).SetMethod(
      kStartCaptureMethod, binding::CreateMemberFunctionTemplate(isolate, &DesktopCapturer::Start, GetTypeName()));
}

void DesktopCapturer::Start(bool capture_windows, bool capture_screens, const gfx::Size& thumbnail_size,
                            bool fetch_window_icons) {
  DCHECK_ON_MAIN_THREAD();
  fetch_window_icons_ = fetch_window_icons;
  const content::DesktopCaptureOptions options = content::DesktopCaptureOptions::CreateDefault();
  if (options.allow_alternative_screen_capturer) {
    alternative_screen_capturer_ = content::AlternativeScreenCapturer::IsSupported();
  }
  sources_.clear();
  // A new start replaces the lists of the last one, and their pending answers with them.
  window_list_.reset();
  screen_list_.reset();
  // Both flags are set before either list is asked to update. If a list answered at once while the
  // other flag was still false, OnListUpdated would find nothing pending and report half the
  // sources.
  windows_pending_ = capture_windows;
  screens_pending_ = capture_screens;
  // Nothing would ever report: say so now rather than keep the object (and the script's promise) waiting.
  if (!capture_windows && !capture_screens) {
    ReportFailure();
    return;
  }
  if (capture_windows) {
    window_list_ = std::make_unique<content::DesktopMediaList>(content::DesktopMediaList::Type::kWindow);
    window_list_->SetThumbnailSize(thumbnail_size);
    // Bound through a weak pointer, so an answer that comes after this object is gone is dropped.
    window_list_->Update(base::BindOnce(&DesktopCapturer::OnListUpdated, weak_factory_.GetWeakPtr()));
  }
  if (capture_screens) {
    screen_list_ = std::make_unique<content::DesktopMediaList>(content::DesktopMediaList::Type::kScreen);
    screen_list_->SetThumbnailSize(thumbnail_size);
    screen_list_->Update(base::BindOnce(&DesktopCapturer::OnListUpdated, weak_factory_.GetWeakPtr()));
  }
}

// Sources stand in order of arrival. If three windows come first, they wait in `sources_` while
// the screens are pending; two screens then make five and the report goes out. The pending flag is
// tested with the type, so a second answer from one list adds no duplicates while the other is
// awaited.
void DesktopCapturer::OnListUpdated(content::DesktopMediaList* list) {
  if (windows_pending_ && list->type() == content::DesktopMediaList::Type::kWindow) {
    windows_pending_ = false;
    for (const content::DesktopMediaSource& source : list->sources()) {
      sources_.push_back({source, std::string(), fetch_window_icons_});
    }
  }
  if (screens_pending_ && list->type() == content::DesktopMediaList::Type::kScreen) {
    screens_pending_ = false;
    // Kept apart from `sources_` because display ids are paired by index from 0. After three
    // windows the first screen would sit at index 3 and meet the wrong device name.
    std::vector<Source> screens;
    for (const content::DesktopMediaSource& source : list->sources()) screens.push_back({source, std::string(), false});
    if (alternative_screen_capturer_ && !AttachDisplayIds(&screens)) {
      // Windows gathered so far are not reported either: one failure ends the whole run. `list` is
      // destroyed on the way, so nothing may use it afterwards.
      ReportFailure();
      return;
    }
    sources_.insert(sources_.end(), screens.begin(), screens.end());
  }
  if (!windows_pending_ && !screens_pending_) ReportSources();
}

// False only when the device names cannot be had at all; a single screen without a match is no
// failure.
bool DesktopCapturer::AttachDisplayIds(std::vector<Source>* screens) {
  std::vector<std::string> device_names;
  if (!content::AlternativeScreenCapturer::GetDeviceNames(&device_names)) return false;
  const std::map<std::string, int64_t> ids = DisplayIdsByDeviceName();
  // Paired by position; a screen without a device name, or whose name no monitor has, keeps no display id.
  for (size_t i = 0; i < screens->size() && i < device_names.size(); ++i) {
    // With three screens and two device names the loop stops after index 1, and the third screen
    // keeps its empty display id.
    auto found = ids.find(device_names[i]);
    if (found != ids.end()) (*screens)[i].display_id = base::NumberToString(static_cast<long long>(found->second));
  }
  return true;
}

void DesktopCapturer::ReportSources() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper;
  // Without a wrapper there is no one to call, but Finish still has to run to free the lists and
  // the pin.
  if (GetWrapper(isolate_).ToLocal(&wrapper)) {
    v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Array> list = v8::Array::New(isolate_, static_cast<int>(sources_.size()));
    for (size_t i = 0; i < sources_.size(); ++i) {
      // FromMaybe(false) counts a thrown exception as a failure too, so the script method never
      // receives a list with a gap.
      CHECK(list->Set(context, static_cast<uint32_t>(i), SourceToScript(isolate_, sources_[i])).FromMaybe(false))
          << "a source could not join the list";
    }
    v8::Local<v8::Value> argument = list;
    binding::CallMethodWithArgs(isolate_, wrapper, kSourcesReadyMethod, &argument, 1);
  }
  Finish();
}

// The counterpart of ReportSources: the same call into script, with a single message string in
// place of the list.
void DesktopCapturer::ReportFailure() {
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (GetWrapper(isolate_).ToLocal(&wrapper)) {
    v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
    v8::Local<v8::Value> argument = gin::StringToV8(isolate_, kCaptureFailedMessage);
    binding::CallMethodWithArgs(isolate_, wrapper, kSourcesFailedMethod, &argument, 1);
  }
  Finish();
}

// Common end of success and failure. The lists go first, while the pin still holds the wrapper.
void DesktopCapturer::Finish() {
  window_list_.reset();
  screen_list_.reset();
  // May let the wrapper, and so this object, be collected: the last thing done here.
  pin_.Reset();
}

void InitializeDesktopCapturerModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                     v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod(kCreateDesktopCapturerExport, &DesktopCapturer::Create)
      .SetMethod(kSystemPickerAvailableExport, &IsSystemPickerAvailable);
}

}  // namespace api
