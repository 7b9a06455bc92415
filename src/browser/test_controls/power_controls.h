#pragma once

// Controls of the simulated power and session news (base::PowerMonitorTestControls, the system's session and
// power messages of win::SystemSettingsTestControls, ui::IdleTestControls):
//
//   changePowerSource(onBattery)           the power monitor's answer from now on, and its observers hear it
//   suspendMachine(sources), resumeMachine(sources)
//                                          each source in the order given: "monitor" (the power monitor's
//                                          observers) or "window" (the power broadcast to registered windows)
//   broadcastPower(code)                   WM_POWERBROADCAST with the code to the registered windows
//   changeSession(change, sessionId)       WM_WTSSESSION_CHANGE (7 lock, 8 unlock) to the registered windows
//   setProcessSession(sessionId, queryFails)
//   changeThermalState(state)              0 unknown to 4 critical
//   changeSpeedLimit(percent)
//   setIdle(seconds, screenLocked)

#include "src/binding/module_exports.h"

namespace test_controls {

void AddPowerControls(binding::ModuleExports& members);

}  // namespace test_controls
