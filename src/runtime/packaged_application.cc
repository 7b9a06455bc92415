/*
 * Answers from the environment variable first, and otherwise from the running executable's file
 * name.
 */
#include "src/runtime/packaged_application.h"

#include <memory>
#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/string_util.h"

namespace runtime {

bool IsPackagedApplication() {
  if (base::Environment::Create()->HasVar(kForcePackagedVariable)) return true;
  base::FilePath executable;
  base::PathService::Get(base::FILE_EXE, &executable);
  // An executable named "Kestrane" is lowered to "kestrane" and gives false; "myapp" gives true.
  return base::ToLowerASCII(executable.BaseName().value()) != kRuntimeExecutableName;
}

}  // namespace runtime
