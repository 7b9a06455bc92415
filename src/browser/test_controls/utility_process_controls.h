#pragma once

// Controls over the main process's utility-process objects:
//
//   const child = utilityProcess.fork(modulePath, [], { handleAuthRequestsThroughMainProcess: true });
//   controls.utilityNetworkObserver(child);   // { processId, endpoints }, or null without the option
//
// processId is what the observer of the child's requests was told (0 until the launch is reported), and
// endpoints how many pipes are bound to it (the child's URL-loader factory holds one while it lives).

#include "src/binding/module_exports.h"

namespace test_controls {

void AddUtilityProcessControls(binding::ModuleExports& members);

}  // namespace test_controls
