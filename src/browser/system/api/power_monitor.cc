/*
 * Turns power, thermal and session news into script events and answers four queries about power
 * and idleness. Create builds the object, whose constructor registers three observers and then a
 * message-only window, and from there news travels by two paths. Observer callbacks emit straight
 * away, while WindowProc hands its events to PostEmit, which reaches Emit in a later task. Both
 * paths share suspended_, so one sleep heard twice gives one event. The queries are free functions
 * that touch no object, which lets the module exports and the object's methods use the same code.
 */
#include "src/browser/system/api/power_monitor.h"

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/power_monitor/power_monitor.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/idle/idle.h"
#include "engine/ui/window_creation_check.h"
#include "engine/win/window.h"
#include "src/binding/error_raiser.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/function_template.h"
#include "src/binding/module_exports.h"
#include "src/browser/ui_thread_task_runner.h"

namespace api {

namespace {

constexpr char kMessageWindowClassName[] = "KestranePowerMonitorWindow";

// The default also takes any value without a case of its own, so scripts see one of exactly four
// strings.
const char* IdleStateText(ui::IdleState state) {
  switch (state) {
    case ui::IDLE_STATE_ACTIVE:
      return "active";
    case ui::IDLE_STATE_IDLE:
      return "idle";
    case ui::IDLE_STATE_LOCKED:
      return "locked";
    default:
      return "unknown";
  }
}

// With no default in the switch, kUnknown and any value outside the enumerators both reach the
// final return, so the result is never null.
const char* ThermalStateText(base::DeviceThermalState state) {
  switch (state) {
    case base::DeviceThermalState::kNominal:
      return "nominal";
    case base::DeviceThermalState::kFair:
      return "fair";
    case base::DeviceThermalState::kSerious:
      return "serious";
    case base::DeviceThermalState::kCritical:
      return "critical";
    case base::DeviceThermalState::kUnknown:
      break;
  }
  return "unknown";
}

// Export 2: nothing (with a TypeError thrown) for a threshold of 0 or less.
v8::Local<v8::Value> GetSystemIdleState(v8::Isolate* isolate, int32_t idle_threshold) {
  // A threshold of 0 or -5 throws and returns an empty handle with the exception pending; 1 is the
  // smallest value that reaches the idle calculation.
  if (idle_threshold <= 0) {
    binding::ErrorRaiser(isolate).ThrowTypeError(kIdleThresholdError);
    return v8::Local<v8::Value>();
  }
  return gin::StringToV8(isolate, IdleStateText(ui::CalculateIdleState(idle_threshold)));
}

// Uses the same texts as the thermal event, so a script can compare the answer of the query with
// the state the event carries.
std::string GetCurrentThermalState() { return ThermalStateText(base::PowerMonitor::GetCurrentThermalState()); }

int32_t GetSystemIdleTime() { return ui::CalculateIdleTime(); }

bool IsOnBatteryPower() { return base::PowerMonitor::IsOnBatteryPower(); }

// The runtime's class of message windows, registered once for the process.
void RegisterMessageWindowClass(win::WNDPROC procedure) {
  // The static's initialiser runs on the first call only, so later monitors skip it and the first
  // procedure passed is the one kept. Windows refuses a second registration of the same class
  // name, which would trip the CHECK when a second monitor is made.
  static const bool registered = [procedure] {
    win::WNDCLASSEX window_class;
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = kMessageWindowClassName;
    CHECK(win::RegisterClassEx(&window_class) != 0) << "the power-monitor window class";
    return true;
  }();
  (void)registered;
}

}  // namespace

gin::WrapperInfo PowerMonitor::kWrapperInfo;

// static
v8::Local<v8::Value> PowerMonitor::Create(v8::Isolate* isolate) {
  auto* monitor = new PowerMonitor(isolate);
  v8::Local<v8::Object> wrapper;
  // By now the constructor has registered the observers and made the window. No wrapper owns the
  // object yet, so it is deleted by hand, and the destructor undoes those registrations.
  if (!monitor->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete monitor;
    return v8::Local<v8::Value>();
  }
  // The object keeps its own wrapper: it lives until its isolate goes.
  monitor->pin_.Reset(isolate, wrapper);
  return wrapper;
}

PowerMonitor::PowerMonitor(v8::Isolate* isolate) : isolate_(isolate) {
  DCHECK_ON_MAIN_THREAD();
  base::PowerMonitor::AddPowerStateObserver(this);
  base::PowerMonitor::AddPowerSuspendObserver(this);
  base::PowerMonitor::AddPowerThermalObserver(this);
  InitPlatformMonitors();
}

PowerMonitor::~PowerMonitor() {
  DCHECK_ON_MAIN_THREAD();
  base::PowerMonitor::RemovePowerStateObserver(this);
  base::PowerMonitor::RemovePowerSuspendObserver(this);
  base::PowerMonitor::RemovePowerThermalObserver(this);
  // Both registrations were made for window_, so they are dropped while its handle is still valid.
  win::UnregisterSuspendResumeNotification(power_notification_);
  win::WTSUnRegisterSessionNotification(window_);
  // DestroyWindow sends messages to the window procedure before it returns. With the pointer
  // cleared first, StaticWindowProc gives them to the default procedure instead of calling into an
  // object that is being destroyed.
  win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
  win::DestroyWindow(window_);
  pin_.Reset();
}

void PowerMonitor::InitPlatformMonitors() {
  RegisterMessageWindowClass(&PowerMonitor::StaticWindowProc);
  window_ = win::CreateWindowEx(0, kMessageWindowClassName, "", 0, 0, 0, 0, 0, win::HWND_MESSAGE, nullptr);
  // The error code is read right after the create call, before another system call can overwrite
  // it.
  ui::CheckWindowCreated(window_, win::GetLastError());
  // Must precede the two registrations below, since a message that finds no pointer here gets only
  // the default handling.
  win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
  // Neither failure leaves anything to undo: the window simply hears less.
  win::WTSRegisterSessionNotification(window_, win::NOTIFY_FOR_THIS_SESSION);
  // A message-only window receives no broadcasts, so this registration is what brings
  // WM_POWERBROADCAST to it.
  power_notification_ = win::RegisterSuspendResumeNotification(window_, win::DEVICE_NOTIFY_WINDOW_HANDLE);
}

// static
win::LRESULT PowerMonitor::StaticWindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l) {
  auto* monitor = reinterpret_cast<PowerMonitor*>(win::GetWindowLongPtr(window, win::GWLP_USERDATA));
  // Null while CreateWindowEx is still sending its first messages, before the pointer is stored,
  // and again once the destructor has cleared it.
  if (!monitor) return win::DefWindowProc(window, message, w, l);
  return monitor->WindowProc(window, message, w, l);
}

win::LRESULT PowerMonitor::WindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l) {
  if (message == win::WM_POWERBROADCAST) {
    // The message is tested before the state is touched, so other power broadcasts leave
    // suspended_ alone.
    if (w == win::PBT_APMSUSPEND && EnterSuspended()) PostEmit(kSuspendEvent);
    if (w == win::PBT_APMRESUMEAUTOMATIC && LeaveSuspended()) PostEmit(kResumeEvent);
  } else if (message == win::WM_WTSSESSION_CHANGE) {
    win::DWORD session_id = 0;
    // Starts as true so that a failed lookup still reports locks and unlocks, at the price of
    // possibly hearing another session's.
    bool own_session = true;
    if (!win::ProcessIdToSessionId(win::GetCurrentProcessId(), &session_id)) {
      LOG(ERROR) << kSessionIdUnreadableLog;
    } else {
      // The message carries the session it concerns in l. For a process in session 2, a lock with
      // l = 3 is ignored and one with l = 2 is emitted.
      own_session = session_id == static_cast<win::DWORD>(l);
    }
    if (own_session && w == win::WTS_SESSION_UNLOCK) PostEmit(kUnlockScreenEvent);
    if (own_session && w == win::WTS_SESSION_LOCK) PostEmit(kLockScreenEvent);
  }
  // Every message, handled or not, also gets the default handling, and its result is what the
  // system sees.
  return win::DefWindowProc(window, message, w, l);
}

// The name travels into the later task as a bare pointer, so it must point to static storage, as
// the event constants do.
void PowerMonitor::PostEmit(const char* name) {
  browser::GetUIThreadTaskRunner()->PostTask(base::BindOnce(&PowerMonitor::Emit, weak_factory_.GetWeakPtr(), name));
}

// If the window hears of a sleep first, this returns true and sets the flag; the observer's
// OnSuspend then gets false and emits nothing. The flag is set when the news arrives, not when the
// posted event runs.
bool PowerMonitor::EnterSuspended() {
  if (suspended_) return false;
  suspended_ = true;
  return true;
}

// A resume with no suspend before it returns false, so scripts never get a resume event on its
// own.
bool PowerMonitor::LeaveSuspended() {
  if (!suspended_) return false;
  suspended_ = false;
  return true;
}

// Nothing is filtered here: each call from the base library gives one event, even if the power
// source is the same as before.
void PowerMonitor::OnPowerStateChange(bool on_battery_power) {
  Emit(on_battery_power ? kOnBatteryEvent : kOnMainsPowerEvent);
}

void PowerMonitor::OnSuspend() {
  if (EnterSuspended()) Emit(kSuspendEvent);
}

void PowerMonitor::OnResume() {
  if (LeaveSuspended()) Emit(kResumeEvent);
}

void PowerMonitor::OnThermalStateChange(base::DeviceThermalState new_state) {
  // The call comes from native code, which may have no handle scope open; this one holds the
  // string until EmitDetail is done.
  v8::HandleScope scope(isolate_);
  EmitDetail(kThermalStateChangeEvent, kThermalStateKey, gin::StringToV8(isolate_, ThermalStateText(new_state)));
}

void PowerMonitor::OnSpeedLimitChange(int speed_limit) {
  v8::HandleScope scope(isolate_);
  EmitDetail(kSpeedLimitChangeEvent, kSpeedLimitKey, v8::Integer::New(isolate_, speed_limit));
}

void PowerMonitor::Emit(const char* name) { binding::EmitPreventableEventInWrapperContext(isolate_, this, name); }

// These two events pass one detail object in place of the event object.
void PowerMonitor::EmitDetail(const char* name, const char* key, v8::Local<v8::Value> value) {
  v8::Local<v8::Object> wrapper;
  v8::Local<v8::Context> context;
  // Without a wrapper or its context there is nobody to emit to, so the event is dropped silently.
  if (!GetWrapper(isolate_).ToLocal(&wrapper) || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> detail = v8::Object::New(isolate_);
  // The object is new and plain, so adding a property should not be refused; if it is, the process
  // stops rather than emit an empty detail.
  CHECK(detail->CreateDataProperty(context, gin::StringToV8(isolate_, key).As<v8::Name>(), value).FromMaybe(false))
      << "the detail of " << name;
  binding::EmitEvent(isolate_, wrapper, name, detail.As<v8::Value>());
}

gin::ObjectTemplateBuilder PowerMonitor::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // The queries need no object; they are here so that scripts find them beside the events.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod(kGetSystemIdleStateExport,
                 binding::CreateMemberFunctionTemplate(isolate, &GetSystemIdleState, nullptr))
      .SetMethod(kGetCurrentThermalStateExport,
                 binding::CreateMemberFunctionTemplate(isolate, &GetCurrentThermalState, nullptr))
      .SetMethod(kGetSystemIdleTimeExport, binding::CreateMemberFunctionTemplate(isolate, &GetSystemIdleTime, nullptr))
      .SetMethod(kIsOnBatteryPowerExport, binding::CreateMemberFunctionTemplate(isolate, &IsOnBatteryPower, nullptr));
}

void InitializePowerMonitorModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                  v8::Local<v8::Context> context, void* /*priv*/) {
  // Each createPowerMonitor call makes a separate monitor with its own window and suspended_ flag,
  // so two monitors each emit their own suspend event.
  binding::ModuleExports(exports, context)
      .SetMethod(kCreatePowerMonitorExport, &PowerMonitor::Create)
      .SetMethod(kGetSystemIdleStateExport, &GetSystemIdleState)
      .SetMethod(kGetCurrentThermalStateExport, &GetCurrentThermalState)
      .SetMethod(kGetSystemIdleTimeExport, &GetSystemIdleTime)
      .SetMethod(kIsOnBatteryPowerExport, &IsOnBatteryPower);
}

}  // namespace api
