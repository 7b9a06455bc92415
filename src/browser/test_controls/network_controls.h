#pragma once

// Controls over the main process's network service:
//
//   controls.mapHost('mapped.test', ['192.0.2.7']);   // every resolver of the main process answers it so
//   controls.clearHostMap();
//   const { error, mimeType, body } = await controls.fetchInUtilityChild(fileUrl);
//
// Only the main process's resolvers see the map: a child that resolves a mapped name has been answered by the
// main process. fetchInUtilityChild starts a utility child of its own (utility_ipc::NetworkProbe), hands it
// a factory of the system network context, as a script's utility child gets one, and has it load the URL
// through its network state; the child ends once it has answered.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddNetworkControls(binding::ModuleExports& members);

}  // namespace test_controls
