#pragma once

// The runtime's path provider: answers the keys of src/runtime/path_keys.h through base::PathService.

#include "engine/base/files/file_path.h"
#include "src/runtime/path_keys.h"

namespace runtime {

// Moves DIR_USER_DATA, in every process: the main process passes its user-data directory on to the
// children it launches, which read it back before their sandbox is set up.
inline constexpr char kUserDataDirSwitch[] = "user-data-dir";

// The provider function. False for keys it does not know, when the key it builds on does not resolve, and
// when the directory neither exists nor can be created.
bool PathProvider(int key, base::FilePath* result);

// Registers PathProvider with the path service for [PATH_START, PATH_END).
void RegisterPathProvider();

}  // namespace runtime
