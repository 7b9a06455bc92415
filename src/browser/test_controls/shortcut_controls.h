#pragma once

// Controls of the simulated desktop-wide shortcuts (content::GlobalShortcutListenerTestControls); accelerators
// as texts ("CmdOrCtrl+Shift+K"):
//
//   pressAccelerator(accelerator)           whether a registration heard it
//   setAcceleratorTaken(accelerator, taken) another application holds it (registrations made already stay)

#include "src/binding/module_exports.h"

namespace test_controls {

void AddShortcutControls(binding::ModuleExports& members);

}  // namespace test_controls
