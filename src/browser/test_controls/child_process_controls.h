#pragma once

// Controls over utility children of the executable that serve the channel's test service:
//
//   const { pid, helloPid, processType } = await controls.launchTestService('Echo Service');
//   controls.listServices();            // [{ name, pid }], live children in launch order
//   controls.shutDownService(pid);      // true when a live child was asked to end
//   const end = await controls.waitForServiceEnd(pid);   // { name, pid, exitCode }
//   controls.endedServices();           // every end told so far, in order
//
// launchTestService resolves once the child has answered its first call (so after its Hello) and rejects
// when the child ends or fails to start before that.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddChildProcessControls(binding::ModuleExports& members);

}  // namespace test_controls
