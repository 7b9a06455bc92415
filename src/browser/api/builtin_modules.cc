/*
 * Sets the module list file and function name that the shared definition include below works from.
 */
#include "src/browser/api/builtin_modules.h"

#define KESTRANE_BUILTIN_MODULE_LIST_FILE "src/browser/api/builtin_modules.inc"
#define KESTRANE_BUILTIN_MODULE_LIST_FUNCTION api::BrowserBuiltinModules
#include "src/runtime/builtin_module_list_definition.inc"
