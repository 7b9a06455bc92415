#pragma once

// The power-monitor module: news of the machine's power and the user's presence as events (suspend and resume,
// battery and mains power, thermal state and speed limit, the session's screen locked and unlocked), and four
// queries (idle state, idle time, thermal state, on battery).
//
// The object observes the base library's power monitor, and owns a message-only window that hears the
// system's power broadcasts and its session's changes. Suspend and resume come from both; the object reports
// each change of state once, whichever source tells it first. Each object is pinned by its own wrapper: it
// lives as long as its isolate.
//
// Main thread only. The base library's news is emitted at once; the window's is posted to the UI thread, bound
// to a weak pointer. The destructor unregisters everything and destroys the window.

#include <v8.h>

#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/power_monitor/power_observer.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/win/session.h"
#include "engine/win/win_types.h"

namespace api {

// Exports (each also a method of the object, which needs no receiver).
inline constexpr char kCreatePowerMonitorExport[] = "createPowerMonitor";
inline constexpr char kGetSystemIdleStateExport[] = "getSystemIdleState";
inline constexpr char kGetCurrentThermalStateExport[] = "getCurrentThermalState";
inline constexpr char kGetSystemIdleTimeExport[] = "getSystemIdleTime";
inline constexpr char kIsOnBatteryPowerExport[] = "isOnBatteryPower";
inline constexpr char kPowerMonitorTypeName[] = "PowerMonitor";
// Events.
inline constexpr char kOnBatteryEvent[] = "on-battery";
inline constexpr char kOnMainsPowerEvent[] = "on-ac";
inline constexpr char kSuspendEvent[] = "suspend";
inline constexpr char kResumeEvent[] = "resume";
inline constexpr char kLockScreenEvent[] = "lock-screen";
inline constexpr char kUnlockScreenEvent[] = "unlock-screen";
inline constexpr char kThermalStateChangeEvent[] = "thermal-state-change";
inline constexpr char kSpeedLimitChangeEvent[] = "speed-limit-change";
inline constexpr char kThermalStateKey[] = "state";
inline constexpr char kSpeedLimitKey[] = "limit";
// Texts.
inline constexpr char kIdleThresholdError[] = "The idle threshold must be a number of seconds above 0";
inline constexpr char kSessionIdUnreadableLog[] = "Could not read the Windows session id of this process";

void InitializePowerMonitorModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context, void* priv);

class PowerMonitor : public gin::Wrappable<PowerMonitor>,
                     public base::PowerStateObserver,
                     public base::PowerSuspendObserver,
                     public base::PowerThermalObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Export 1: a new object, registered and pinned; undefined when no wrapper can be made.
  static v8::Local<v8::Value> Create(v8::Isolate* isolate);

  PowerMonitor(const PowerMonitor&) = delete;
  PowerMonitor& operator=(const PowerMonitor&) = delete;

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kPowerMonitorTypeName; }

  // base::PowerStateObserver:
  void OnPowerStateChange(bool on_battery_power) override;
  // base::PowerSuspendObserver:
  void OnSuspend() override;
  void OnResume() override;
  // base::PowerThermalObserver:
  void OnThermalStateChange(base::DeviceThermalState new_state) override;
  void OnSpeedLimitChange(int speed_limit) override;

 private:
  explicit PowerMonitor(v8::Isolate* isolate);
  ~PowerMonitor() override;

  void InitPlatformMonitors();
  static win::LRESULT StaticWindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l);
  win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM w, win::LPARAM l);
  void PostEmit(const char* name);

  // True once per change of state, whichever source reports it.
  bool EnterSuspended();
  bool LeaveSuspended();

  void Emit(const char* name);
  void EmitDetail(const char* name, const char* key, v8::Local<v8::Value> value);

  v8::Isolate* const isolate_;
  v8::Global<v8::Object> pin_;
  win::HWND window_ = nullptr;
  win::HPOWERNOTIFY power_notification_ = nullptr;
  bool suspended_ = false;

  base::WeakPtrFactory<PowerMonitor> weak_factory_{this};
};

}  // namespace api
