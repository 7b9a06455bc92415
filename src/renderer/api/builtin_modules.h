#pragma once

// The list of the renderer's built-in modules (builtin_modules.inc), for the executable's entry to hand in
// (runtime::AddBuiltinModuleList).

#include "src/runtime/builtin_module_registration.h"

namespace api {

runtime::BuiltinModuleList RendererBuiltinModules();

}  // namespace api
