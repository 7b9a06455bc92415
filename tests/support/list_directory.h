#pragma once

#include <dirent.h>

#include <string>
#include <vector>

#include "engine/base/files/file_path.h"

namespace testing_support {

// The names in `dir` (without "." and ".."), in the order the file system gives them; empty when it cannot
// be read.
inline std::vector<std::string> ListDirectory(const base::FilePath& dir) {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.value().c_str());
  if (!stream) return names;
  while (dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(stream);
  return names;
}

}  // namespace testing_support
