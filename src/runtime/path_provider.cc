#include "src/runtime/path_provider.h"

#include <string>
#include <string_view>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/task/scoped_blocking_call.h"
#include "src/runtime/application_identity.h"

namespace runtime {
namespace {

// `base_key`'s path with `name` appended, as a directory that exists: found, or created now.
bool DirectoryBelow(int base_key, std::string_view name, base::FilePath* result) {
  base::FilePath path;
  if (!base::PathService::Get(base_key, &path)) return false;
  path = path.Append(name);
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  if (!base::CreateDirectory(path)) return false;
  *result = path;
  return true;
}

}  // namespace

bool PathProvider(int key, base::FilePath* result) {
  switch (key) {
    case DIR_APPLICATION_DATA:
    case DIR_USER_DATA:
      return DirectoryBelow(base::DIR_APP_DATA, GetApplicationName(), result);
    case DIR_APP_LOGS:
      return DirectoryBelow(DIR_USER_DATA, kLogsDirectoryName, result);
    case DIR_SESSION_DATA:
      // The user-data directory as it is: whoever writes below it creates what they need.
      return base::PathService::Get(DIR_USER_DATA, result);
    case DIR_APP_CACHE:
      return DirectoryBelow(base::DIR_CACHE, GetApplicationName(), result);
    case DIR_CRASH_DUMPS:
      return DirectoryBelow(DIR_USER_DATA, kCrashDumpsDirectoryName, result);
    case DIR_ENGINE_STATE:
      return DirectoryBelow(DIR_SESSION_DATA, kEngineStateDirectoryName, result);
    default:
      return false;
  }
}

void RegisterPathProvider() { base::PathService::RegisterProvider(&PathProvider, PATH_START, PATH_END); }

}  // namespace runtime
