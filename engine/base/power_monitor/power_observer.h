#pragma once

// The observers of the power monitor (power_monitor.h), one interface per kind of news.

#include "engine/base/checked_observer.h"

namespace base {

// The device's thermal state, from no pressure to the worst.
enum class DeviceThermalState : int { kUnknown = 0, kNominal = 1, kFair = 2, kSerious = 3, kCritical = 4 };

class PowerStateObserver : public CheckedObserver {
 public:
  virtual void OnPowerStateChange(bool on_battery_power) = 0;

 protected:
  ~PowerStateObserver() override = default;
};

class PowerSuspendObserver : public CheckedObserver {
 public:
  virtual void OnSuspend() {}
  virtual void OnResume() {}

 protected:
  ~PowerSuspendObserver() override = default;
};

class PowerThermalObserver : public CheckedObserver {
 public:
  virtual void OnThermalStateChange(DeviceThermalState new_state) = 0;
  // The processor's speed limit, in percent of its full speed.
  virtual void OnSpeedLimitChange(int speed_limit) = 0;

 protected:
  ~PowerThermalObserver() override = default;
};

}  // namespace base
