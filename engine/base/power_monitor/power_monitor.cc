/*
 * Answers power questions and passes power changes on to registered observers. One lazily created
 * state object holds three observer lists, the thermal state and an optional battery override, and
 * the static methods reach it through State(). The battery answer is read afresh from the supply
 * files at each question until ChangePowerSource sets the override, which then wins. The test
 * controls store a new value, where there is one to keep, and then call the matching observers
 * synchronously.
 */
#include "engine/base/power_monitor/power_monitor.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/observer_list.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/main_thread.h"

namespace base {

namespace {

constexpr char kPowerSupplyDirectory[] = "/sys/class/power_supply";

struct PowerMonitorState {
  ObserverList<PowerStateObserver> power_state_observers;
  ObserverList<PowerSuspendObserver> suspend_observers;
  ObserverList<PowerThermalObserver> thermal_observers;
  // Empty until ChangePowerSource first runs; nothing here empties it again, so the supply files
  // are not consulted after that.
  std::optional<bool> on_battery_override;
  DeviceThermalState thermal_state = DeviceThermalState::kUnknown;
};

PowerMonitorState& State() {
  DCHECK_ON_MAIN_THREAD();
  static NoDestructor<PowerMonitorState> state;
  return *state;
}

// The supply's file, without its line end; empty when it cannot be read.
std::string ReadSupplyFile(const FilePath& supply, const char* name) {
  std::string text;
  if (!ReadFileToString(supply.Append(name), &text)) return std::string();
  // Sysfs values end in a newline: without the trim "Mains\n" would not equal "Mains" and the
  // supply would be ignored.
  return std::string(TrimWhitespaceASCII(text, TRIM_ALL));
}

}  // namespace

bool ReadOnBatteryPower(const FilePath& power_supply_directory) {
  bool battery_discharging = false;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty walk instead of an
  // exception, and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(power_supply_directory.value(), error)) {
    const FilePath supply(entry.path().string());
    const std::string type = ReadSupplyFile(supply, "type");
    // External power outranks a battery, whichever is listed first: a battery saying "Discharging"
    // followed by a "Mains" supply with online "1" still gives false.
    if ((type == "Mains" || type == "USB") && ReadSupplyFile(supply, "online") == "1") return false;
    // Only noted, not returned, because the walk has no fixed order and an online supply may still
    // follow.
    if (type == "Battery" && ReadSupplyFile(supply, "status") == "Discharging") battery_discharging = true;
  }
  return battery_discharging;
}

// static
void PowerMonitor::AddPowerStateObserver(PowerStateObserver* observer) {
  State().power_state_observers.AddObserver(observer);
}
// static
void PowerMonitor::RemovePowerStateObserver(PowerStateObserver* observer) {
  State().power_state_observers.RemoveObserver(observer);
}
// static
void PowerMonitor::AddPowerSuspendObserver(PowerSuspendObserver* observer) {
  State().suspend_observers.AddObserver(observer);
}
// static
void PowerMonitor::RemovePowerSuspendObserver(PowerSuspendObserver* observer) {
  State().suspend_observers.RemoveObserver(observer);
}
// static
void PowerMonitor::AddPowerThermalObserver(PowerThermalObserver* observer) {
  State().thermal_observers.AddObserver(observer);
}
// static
void PowerMonitor::RemovePowerThermalObserver(PowerThermalObserver* observer) {
  State().thermal_observers.RemoveObserver(observer);
}

// static
bool PowerMonitor::IsOnBatteryPower() {
  if (State().on_battery_override) return *State().on_battery_override;
  return ReadOnBatteryPower(FilePath(kPowerSupplyDirectory));
}

// static
DeviceThermalState PowerMonitor::GetCurrentThermalState() { return State().thermal_state; }

// static
void PowerMonitorTestControls::ChangePowerSource(bool on_battery) {
  // Stored before the observers run, so one that calls IsOnBatteryPower() from its callback gets
  // the new answer.
  State().on_battery_override = on_battery;
  for (PowerStateObserver& observer : State().power_state_observers) observer.OnPowerStateChange(on_battery);
}

// static
void PowerMonitorTestControls::Suspend() {
  for (PowerSuspendObserver& observer : State().suspend_observers) observer.OnSuspend();
}

// static
void PowerMonitorTestControls::Resume() {
  for (PowerSuspendObserver& observer : State().suspend_observers) observer.OnResume();
}

// static
void PowerMonitorTestControls::ChangeThermalState(DeviceThermalState state) {
  State().thermal_state = state;
  for (PowerThermalObserver& observer : State().thermal_observers) observer.OnThermalStateChange(state);
}

// static
void PowerMonitorTestControls::ChangeSpeedLimit(int speed_limit) {
  for (PowerThermalObserver& observer : State().thermal_observers) observer.OnSpeedLimitChange(speed_limit);
}

}  // namespace base
