/*
 * Finds out whether a folder can hold user data by making it and testing the result.
 * UserDataDirectoryProblem climbs to the nearest existing ancestor, creates what is missing below
 * it, then checks the folder itself; DefaultUserDataDirectoryProblem applies this to the
 * application's default folder and words the message.
 */
#include "src/runtime/user_data_directory.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "src/runtime/application_identity.h"

namespace runtime {

std::optional<std::string> UserDataDirectoryProblem(const base::FilePath& folder) {
  // Each missing folder from the top down, so that the error is the first one that could not be made.
  std::vector<base::FilePath> missing;
  // For /a/b/c where only /a exists, this collects /a/b/c and then /a/b; the loop below makes them
  // in reverse.
  for (base::FilePath at = folder; !at.empty(); at = at.DirName()) {
    struct stat status;
    if (stat(at.value().c_str(), &status) == 0) break;
    if (errno != ENOENT) return std::string(std::strerror(errno));
    missing.push_back(at);
    // The root is its own parent, so without this the climb would not end.
    if (at.DirName() == at) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is no failure: another process may have made the folder since the stat. The checks
    // below still decide whether it is usable.
    if (mkdir(it->value().c_str(), 0700) != 0 && errno != EEXIST) return std::string(std::strerror(errno));
  }
  struct stat status;
  if (stat(folder.value().c_str(), &status) != 0) return std::string(std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) return std::string(std::strerror(ENOTDIR));
  if (access(folder.value().c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

std::optional<std::string> DefaultUserDataDirectoryProblem() {
  base::FilePath configuration;
  if (!base::PathService::Get(base::DIR_APP_DATA, &configuration)) {
    return "there is no folder for the application's user data: neither XDG_CONFIG_HOME nor a home folder is set";
  }
  const base::FilePath folder = configuration.Append(GetApplicationName());
  if (std::optional<std::string> problem = UserDataDirectoryProblem(folder)) {
    return "cannot use the user-data directory " + folder.value() + ": " + *problem;
  }
  return std::nullopt;
}

}  // namespace runtime
