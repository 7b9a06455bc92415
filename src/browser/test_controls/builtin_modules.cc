/*
 * Defines TestControlsBuiltinModules() by including the shared list template once its two macro
 * parameters are set.
 */
#include "src/browser/test_controls/builtin_modules.h"

#define KESTRANE_BUILTIN_MODULE_LIST_FILE "src/browser/test_controls/builtin_modules.inc"
#define KESTRANE_BUILTIN_MODULE_LIST_FUNCTION test_controls::TestControlsBuiltinModules
#include "src/runtime/builtin_module_list_definition.inc"
