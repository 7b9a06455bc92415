/*
 * Sets the list file and function name that the shared list definition uses.
 */
#include "src/utility/api/builtin_modules.h"

#define KESTRANE_BUILTIN_MODULE_LIST_FILE "src/utility/api/builtin_modules.inc"
#define KESTRANE_BUILTIN_MODULE_LIST_FUNCTION api::UtilityBuiltinModules
#include "src/runtime/builtin_module_list_definition.inc"
