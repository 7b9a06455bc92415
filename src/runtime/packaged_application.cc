#include "src/runtime/packaged_application.h"

#include <memory>
#include <string>

#include "engine/base/base_paths.h"
#include "engine/base/environment.h"
#include "engine/base/file_path.h"
#include "engine/base/path_service.h"
#include "engine/base/string_util.h"

namespace runtime {

bool IsPackagedApplication() {
  if (base::Environment::Create()->HasVar(kForcePackagedVariable)) return true;
  base::FilePath executable;
  base::PathService::Get(base::FILE_EXE, &executable);
  return base::ToLowerASCII(executable.BaseName().value()) != kRuntimeExecutableName;
}

}  // namespace runtime
