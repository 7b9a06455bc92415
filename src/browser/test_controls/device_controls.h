#pragma once

// Controls of the device service's simulated wake locks:
//
//   getWakeLocks()          the live locks, oldest first: [{type, description, requested}] (type as its number)
//   takeWakeLockJournal()   the service's journal since the last call ("create 0", "type 1", "request",
//                           "cancel", "release")
//
// Both read the service as it is: a script that wants its own calls seen first runs the tasks they posted
// (runUntilIdle()).

#include "src/binding/module_exports.h"

namespace test_controls {

void AddDeviceControls(binding::ModuleExports& members);

}  // namespace test_controls
