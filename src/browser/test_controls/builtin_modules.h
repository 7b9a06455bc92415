#pragma once

// The list of the main process's test-only module (builtin_modules.inc), for the executable's entry to hand in
// when the environment asks for the test controls.

#include "src/runtime/builtin_module_registration.h"

namespace test_controls {

// The variable whose presence (with any value or none) makes the main process register the test controls.
inline constexpr char kTestControlsVariable[] = "KESTRANE_TEST_CONTROLS";

runtime::BuiltinModuleList TestControlsBuiltinModules();

}  // namespace test_controls
