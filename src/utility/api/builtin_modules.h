#pragma once

// The list of the utility process's built-in modules (builtin_modules.inc), for the executable's entry to hand
// in (runtime::AddBuiltinModuleList).

#include "src/runtime/builtin_module_registration.h"

namespace api {

runtime::BuiltinModuleList UtilityBuiltinModules();

}  // namespace api
