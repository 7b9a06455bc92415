/*
 * Lets scripts act out changes of the machine's state: power source, suspend and resume, session,
 * heat, speed limit and idleness. Most methods pass their arguments straight to one of the
 * engine's test controls. Suspend and resume can reach the process by two routes, the power
 * monitor and a window broadcast, so they take a list of sources and share TellSources, which
 * tells them in the order given.
 */
#include "src/browser/test_controls/power_controls.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/power_monitor/power_monitor.h"
#include "engine/ui/idle/idle.h"
#include "engine/win/session.h"
#include "engine/win/system_settings_test_controls.h"
#include "src/binding/error_raiser.h"

namespace test_controls {

namespace {

// Tells each source in turn; false (with the error thrown) for a source that is neither.
void TellSources(binding::ErrorRaiser errors, const std::vector<std::string>& sources, void (*monitor)(),
                 win::WPARAM window_code) {
  // Sources are handled as they are met, not checked beforehand: ["monitor", "other"] tells the
  // monitor and then throws. An empty list does nothing, and a source named twice is told twice.
  for (const std::string& source : sources) {
    if (source == "monitor") {
      monitor();
    } else if (source == "window") {
      win::SystemSettingsTestControls::BroadcastPower(window_code);
    } else {
      errors.ThrowError("a source is \"monitor\" or \"window\"");
      return;
    }
  }
}

void ChangePowerSource(bool on_battery) { base::PowerMonitorTestControls::ChangePowerSource(on_battery); }

void SuspendMachine(binding::ErrorRaiser errors, const std::vector<std::string>& sources) {
  TellSources(errors, sources, &base::PowerMonitorTestControls::Suspend, win::PBT_APMSUSPEND);
}

void ResumeMachine(binding::ErrorRaiser errors, const std::vector<std::string>& sources) {
  TellSources(errors, sources, &base::PowerMonitorTestControls::Resume, win::PBT_APMRESUMEAUTOMATIC);
}

// Takes the raw code and uses the window route alone, for power events other than the suspend and
// resume pair above.
void BroadcastPower(uint32_t code) { win::SystemSettingsTestControls::BroadcastPower(code); }

void ChangeSession(uint32_t change, uint32_t session_id) {
  win::SystemSettingsTestControls::ChangeSession(change, session_id);
}

void SetProcessSession(uint32_t session_id, bool query_fails) {
  win::SystemSettingsTestControls::SetProcessSession(session_id, query_fails);
}

// The script gives the state as the number of its base::DeviceThermalState enumerator.
void ChangeThermalState(int32_t state) {
  base::PowerMonitorTestControls::ChangeThermalState(static_cast<base::DeviceThermalState>(state));
}

void ChangeSpeedLimit(int32_t percent) { base::PowerMonitorTestControls::ChangeSpeedLimit(percent); }

// Both values are set on each call, so a script that wants to change one has to repeat the other.
void SetIdle(int32_t seconds, bool screen_locked) {
  ui::IdleTestControls::SetIdleTime(seconds);
  ui::IdleTestControls::SetScreenLocked(screen_locked);
}

}  // namespace

void AddPowerControls(binding::ModuleExports& members) {
  members.SetMethod("changePowerSource", &ChangePowerSource)
      .SetMethod("suspendMachine", &SuspendMachine)
      .SetMethod("resumeMachine", &ResumeMachine)
      .SetMethod("broadcastPower", &BroadcastPower)
      .SetMethod("changeSession", &ChangeSession)
      .SetMethod("setProcessSession", &SetProcessSession)
      .SetMethod("changeThermalState", &ChangeThermalState)
      .SetMethod("changeSpeedLimit", &ChangeSpeedLimit)
      .SetMethod("setIdle", &SetIdle);
}

}  // namespace test_controls
