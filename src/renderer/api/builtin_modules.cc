/*
 * Defines the renderer's module list function through two macros and a shared include.
 */
#include "src/renderer/api/builtin_modules.h"

#define KESTRANE_BUILTIN_MODULE_LIST_FILE "src/renderer/api/builtin_modules.inc"
#define KESTRANE_BUILTIN_MODULE_LIST_FUNCTION api::RendererBuiltinModules
#include "src/runtime/builtin_module_list_definition.inc"
