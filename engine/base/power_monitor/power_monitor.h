#pragma once

// The machine's power: whether it runs on battery, its thermal state and speed limit, and the news of
// suspending and resuming. On battery is the system's real answer (the power supplies of
// /sys/class/power_supply, read at each question); suspend, resume, the thermal state and the speed limit have
// no source here but the test-build controls (PowerMonitorTestControls), which also stand for a change of the
// power source.
//
//   base::PowerMonitor::AddPowerSuspendObserver(this);
//   if (base::PowerMonitor::IsOnBatteryPower()) ...
//
// Main thread only; observers hear each change synchronously, from inside it.

#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/power_monitor/power_observer.h"

namespace base {

class PowerMonitor {
 public:
  PowerMonitor() = delete;

  static void AddPowerStateObserver(PowerStateObserver* observer);
  static void RemovePowerStateObserver(PowerStateObserver* observer);
  static void AddPowerSuspendObserver(PowerSuspendObserver* observer);
  static void RemovePowerSuspendObserver(PowerSuspendObserver* observer);
  static void AddPowerThermalObserver(PowerThermalObserver* observer);
  static void RemovePowerThermalObserver(PowerThermalObserver* observer);

  static bool IsOnBatteryPower();
  static DeviceThermalState GetCurrentThermalState();

 private:
  friend class PowerMonitorTestControls;
};

// The answer of the power supplies under `power_supply_directory` (one folder per supply with its `type`,
// `online` and `status` files): not on battery while a mains or USB supply is online; on battery while a battery
// discharges; not on battery otherwise (no battery, or none that says it discharges).
bool ReadOnBatteryPower(const FilePath& power_supply_directory);

class PowerMonitorTestControls {
 public:
  PowerMonitorTestControls() = delete;

  // The power source changes: the on-battery answer is `on_battery` from now on (no longer the supplies'), and
  // the power-state observers hear it.
  static void ChangePowerSource(bool on_battery);
  static void Suspend();
  static void Resume();
  static void ChangeThermalState(DeviceThermalState state);
  static void ChangeSpeedLimit(int speed_limit);
};

}  // namespace base
