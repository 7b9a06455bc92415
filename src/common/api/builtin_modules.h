#pragma once

// The list of the built-in modules of every process type (builtin_modules.inc), for the executable's entry to
// hand in (runtime::AddBuiltinModuleList).

#include "src/runtime/builtin_module_registration.h"

namespace api {

runtime::BuiltinModuleList CommonBuiltinModules();

}  // namespace api
