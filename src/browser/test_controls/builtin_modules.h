#pragma once

// The list of the main process's test-only module (builtin_modules.inc), for the executable's entry to hand in
// when the environment asks for the test controls.

#include "src/runtime/builtin_module_registration.h"

namespace test_controls {

runtime::BuiltinModuleList TestControlsBuiltinModules();

}  // namespace test_controls
