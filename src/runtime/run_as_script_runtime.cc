/*
 * Tests the fuse first, then only whether the variable exists, never its value.
 */
#include "src/runtime/run_as_script_runtime.h"

namespace runtime {

bool ShouldRunAsScriptRuntime(bool run_as_script_runtime_fuse, const base::Environment& environment) {
  return run_as_script_runtime_fuse && environment.HasVar(kScriptRuntimeVariable);
}

}  // namespace runtime
