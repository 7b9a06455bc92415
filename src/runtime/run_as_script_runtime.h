#pragma once

// Whether this process runs as a plain command-line script runtime rather than as one of the application's
// processes. The entry picks its road by it, and the process-type crash key reports it.

#include "engine/base/process/environment.h"

namespace runtime {

// Present in the environment (any value, an empty one too), it selects the plain script runtime when the
// run-as-script-runtime fuse is on.
inline constexpr char kScriptRuntimeVariable[] = "KESTRANE_SCRIPT_RUNTIME";

// With `run_as_script_runtime_fuse` off the variable is not consulted at all.
bool ShouldRunAsScriptRuntime(bool run_as_script_runtime_fuse, const base::Environment& environment);

}  // namespace runtime
