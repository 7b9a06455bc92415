/*
 * Lets scripts query the displays, convert between physical pixels and DIPs, and listen for
 * display changes. A creation function checks that the application and the display service are
 * there, then makes an object that registers itself as an observer for its whole life. Queries go
 * straight to the service, whereas its notifications are first posted as tasks and reach the
 * script from the emit methods. The conversions use no screen object at all.
 */
#include "src/browser/system/api/screen.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/ui/display/screen.h"
#include "engine/ui/display/screen_win.h"
#include "engine/win/win_types.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/function_template.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/module_exports.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/window/api/platform_window_converter.h"

namespace binding {

// Turns a script's window argument into a native handle. Both results of a successful conversion
// matter to the callers: a handle for a window, or null when the script passed null.
template <>
struct Converter<api::ConversionWindow> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, api::ConversionWindow* out) {
    // Null is settled before the window converter is asked, so accepting it does not depend on how
    // that converter treats null.
    if (value->IsNull()) {
      out->native_handle = nullptr;
      return true;
    }
    browser::PlatformWindow* window = nullptr;
    if (!ConvertFromScript(isolate, value, &window)) return false;
    out->native_handle = window ? window->GetNativeHandle() : nullptr;
    return true;
  }
};

}  // namespace binding

namespace api {

namespace {

// The changed-metric bits with the display dictionary's key of each, in the order the names are listed.
struct MetricName {
  uint32_t bit;
  const char* name;
};
// The order of the rows is the order of the names scripts receive, and a metric without a row here
// is never named in an event.
constexpr MetricName kMetricNames[] = {
    {display::DisplayObserver::DISPLAY_METRIC_BOUNDS, binding::kDisplayBoundsKey},
    {display::DisplayObserver::DISPLAY_METRIC_WORK_AREA, binding::kDisplayWorkAreaKey},
    {display::DisplayObserver::DISPLAY_METRIC_DEVICE_SCALE_FACTOR, binding::kDisplayScaleFactorKey},
    {display::DisplayObserver::DISPLAY_METRIC_ROTATION, binding::kDisplayRotationKey},
};

// Taking the struct rather than a bare handle is what makes the binding layer use the converter
// above for the first argument.
gfx::Rect PhysicalToDipRect(ConversionWindow window, const gfx::Rect& rect) {
  return display::ScreenWin::PhysicalToDipRect(window.native_handle, rect);
}

gfx::Rect DipToPhysicalRect(ConversionWindow window, const gfx::Rect& rect) {
  return display::ScreenWin::DipToPhysicalRect(window.native_handle, rect);
}

}  // namespace

// Walks the table, not the bits, so the result follows the table's order: a change of rotation and
// bounds gives two names, bounds first. Bits without a row are skipped, and a change made up only
// of those gives an empty list.
std::vector<std::string> ChangedMetricNames(uint32_t changed_metrics) {
  std::vector<std::string> names;
  for (const MetricName& metric : kMetricNames) {
    if (changed_metrics & metric.bit) names.emplace_back(metric.name);
  }
  return names;
}

gin::WrapperInfo Screen::kWrapperInfo;

// static
v8::Local<v8::Value> Screen::Create(v8::Isolate* isolate, binding::ErrorRaiser errors) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  // Readiness is tested before the service is looked up, so a script that calls too early gets the
  // "not ready" message even if there is no service either.
  if (!application || !application->IsReady()) {
    errors.ThrowError(kScreenNotReadyError);
    return v8::Null(isolate);
  }
  display::Screen* screen = display::Screen::Get();
  if (!screen) {
    errors.ThrowError(kNoDisplayServiceError);
    return v8::Null(isolate);
  }
  auto* object = new Screen(isolate, screen);
  v8::Local<v8::Object> wrapper;
  // Without a wrapper nothing owns the object, so it is deleted here; its destructor also takes it
  // off the service's observers. The result is then an empty handle, not the null of the two error
  // cases above.
  if (!object->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete object;
    return v8::Local<v8::Value>();
  }
  return wrapper;
}

Screen::Screen(v8::Isolate* isolate, display::Screen* screen) : isolate_(isolate), screen_(screen) {
  DCHECK_ON_MAIN_THREAD();
  // Registering in the constructor pairs with the removal in the destructor, so the service holds
  // no pointer to a destroyed object, even when creation fails at the wrapper.
  screen_->AddObserver(this);
}

Screen::~Screen() {
  DCHECK_ON_MAIN_THREAD();
  // The service outlives every script object: the root object destroys it after the script environment.
  screen_->RemoveObserver(this);
  screen_ = nullptr;
}

gfx::Point Screen::GetCursorScreenPoint() const { return screen_->GetCursorScreenPoint(); }

display::Display Screen::GetPrimaryDisplay() const { return screen_->GetPrimaryDisplay(); }

v8::Local<v8::Value> Screen::GetAllDisplays(v8::Isolate* isolate) const {
  const std::vector<display::Display> displays = screen_->GetAllDisplays();
  // The handles made for the separate displays end with this scope; only the finished array is
  // carried out to the caller.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(displays.size()));
  for (size_t i = 0; i < displays.size(); ++i) {
    v8::Local<v8::Value> entry = binding::Converter<display::Display>::ToScript(isolate, displays[i]);
    // One display that fails to convert gives up the whole list, so a script never gets an array
    // with a hole in it.
    if (entry.IsEmpty()) return v8::Local<v8::Value>();
    CHECK(list->Set(context, static_cast<uint32_t>(i), entry).FromMaybe(false)) << "a display left out of the list";
  }
  return scope.Escape(list);
}

display::Display Screen::GetDisplayNearestPoint(const gfx::Point& point) const {
  return screen_->GetDisplayNearestPoint(point);
}

display::Display Screen::GetDisplayMatching(const gfx::Rect& rect) const { return screen_->GetDisplayMatching(rect); }

void Screen::OnDisplayAdded(const display::Display& new_display) {
  // The event name is bound as a bare pointer, which is fine for these constants because they last
  // as long as the process. A name built at run time would be gone before the task runs.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostNonNestableTask(
      base::BindOnce(&Screen::EmitDisplayEvent, weak_factory_.GetWeakPtr(), kDisplayAddedEvent, new_display));
}

void Screen::OnDisplaysRemoved(const std::vector<display::Display>& removed_displays) {
  // Each removed display gets a task of its own, so three displays unplugged together lead to
  // three events, posted in the order of the list.
  for (const display::Display& removed : removed_displays) {
    base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostNonNestableTask(
        base::BindOnce(&Screen::EmitDisplayEvent, weak_factory_.GetWeakPtr(), kDisplayRemovedEvent, removed));
  }
}

void Screen::OnDisplayMetricsChanged(const display::Display& display, uint32_t changed_metrics) {
  // The bits are turned into names now, and the task owns that list along with its copy of the
  // display.
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostNonNestableTask(base::BindOnce(
      &Screen::EmitMetricsEvent, weak_factory_.GetWeakPtr(), display, ChangedMetricNames(changed_metrics)));
}

void Screen::EmitDisplayEvent(const char* name, const display::Display& display) {
  binding::EmitPreventableEventInWrapperContext(isolate_, this, name, display);
}

// Listeners receive the display first and the list of changed names second.
void Screen::EmitMetricsEvent(const display::Display& display, const std::vector<std::string>& changed) {
  binding::EmitPreventableEventInWrapperContext(isolate_, this, kDisplayMetricsChangedEvent, display, changed);
}

gin::ObjectTemplateBuilder Screen::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  const char* type_name = GetTypeName();
  // Methods that need the object are bound with the type name. The four conversions are free
  // functions that ignore the receiver, so they pass null in its place.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, type_name)
      .SetMethod("getCursorScreenPoint",
                 binding::CreateMemberFunctionTemplate(isolate, &Screen::GetCursorScreenPoint, type_name))
      .SetMethod("getPrimaryDisplay",
                 binding::CreateMemberFunctionTemplate(isolate, &Screen::GetPrimaryDisplay, type_name))
      .SetMethod("getAllDisplays", binding::CreateMemberFunctionTemplate(isolate, &Screen::GetAllDisplays, type_name))
      .SetMethod("getDisplayNearestPoint",
                 binding::CreateMemberFunctionTemplate(isolate, &Screen::GetDisplayNearestPoint, type_name))
      .SetMethod("screenToDipPoint",
                 binding::CreateMemberFunctionTemplate(isolate, &display::ScreenWin::PhysicalToDipPoint, nullptr))
      .SetMethod("dipToScreenPoint",
                 binding::CreateMemberFunctionTemplate(isolate, &display::ScreenWin::DipToPhysicalPoint, nullptr))
      .SetMethod("screenToDipRect", binding::CreateMemberFunctionTemplate(isolate, &PhysicalToDipRect, nullptr))
      .SetMethod("dipToScreenRect", binding::CreateMemberFunctionTemplate(isolate, &DipToPhysicalRect, nullptr))
      .SetMethod("getDisplayMatching",
                 binding::CreateMemberFunctionTemplate(isolate, &Screen::GetDisplayMatching, type_name));
}

void InitializeScreenModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                            v8::Local<v8::Context> context, void* /*priv*/) {
  // Only the creation function is exported and no object is made here, so the module can be
  // initialised before the application is ready.
  binding::ModuleExports(exports, context).SetMethod(kCreateScreenExportName, &Screen::Create);
}

}  // namespace api
