#pragma once

// Controls over utility children of the executable that serve the channel's test service:
//
//   const { pid, helloPid, processType } = await controls.launchTestService('Echo Service');
//   controls.listServices();            // [{ name, pid }], live children in launch order
//   controls.shutDownService(pid);      // true when a live child was asked to end
//   const end = await controls.waitForServiceEnd(pid);   // { name, pid, exitCode }
//   controls.endedServices();           // every end told so far, in order
//
// The launcher's options, and calls to the child's test service:
//
//   controls.launchTestService('Echo', {stdin, stdout, stderr,   // 'inherit' (default), 'ignore' or 'pipe'
//                                       env: {NAME: 'value'},    // not empty: the child's whole environment
//                                       cwd: '/tmp', switches: {name: 'value'}});
//   controls.printInService(pid, 'text');   // the child writes the text and a new line to its standard output
//   controls.exitService(pid, 3);           // the child ends at once with the code (negative: by abort())
//   controls.returnOnPortInService(pid, port);  // the port goes to the child, which sends each message back
//   const { stdout, stderr } = await controls.serviceOutput(pid);  // piped output, once the child has ended
//
// launchTestService resolves once the child has answered its first call (so after its Hello) and rejects
// when the child ends or fails to start before that.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddChildProcessControls(binding::ModuleExports& members);

}  // namespace test_controls
