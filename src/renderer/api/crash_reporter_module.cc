/*
 * Attaches the runtime's crash-key functions directly to the exports, with no renderer code
 * between a script's call and them.
 */
#include "src/renderer/api/crash_reporter_module.h"

#include "src/binding/module_exports.h"
#include "src/runtime/crash_keys.h"

namespace api {

void InitializeRendererCrashReporterModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                           v8::Local<v8::Context> context, void* /*priv*/) {
  // Taking the names from the runtime's constants means a rename there reaches this module too.
  binding::ModuleExports(exports, context)
      .SetMethod(runtime::kSetCrashKeyFunctionName, &runtime::SetCrashKey)
      .SetMethod(runtime::kRemoveCrashKeyFunctionName, &runtime::RemoveCrashKey)
      .SetMethod(runtime::kGetCrashKeysFunctionName, &runtime::GetCrashKeys);
}

}  // namespace api
