#pragma once

// Whether a folder can hold the application's user data. The main process decides this before the application's
// main script runs: an application must never write its data where its user did not ask, nor run and then find
// that it has nowhere to keep it.

#include <optional>
#include <string>

#include "engine/base/files/file_path.h"

namespace runtime {

// Why `folder` cannot hold user data, or nothing when it can: it exists (created now with its parents when
// missing), it is a folder and this process may write into it. The reason is the system's text for the error.
std::optional<std::string> UserDataDirectoryProblem(const base::FilePath& folder);

// The message for a user-data directory that cannot be used, or nothing when the default one (under the
// configuration folder, named after the application) can: the folder and the reason, as one line.
std::optional<std::string> DefaultUserDataDirectoryProblem();

}  // namespace runtime
