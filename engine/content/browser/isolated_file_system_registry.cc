/*
 * Keeps a process-wide map from random ids to registered folders. Registration draws an unused id
 * and stores the path under it, lookup goes by id, and revocation goes by path. The name and URL
 * builders only join strings and do not consult the map.
 */
#include "engine/content/browser/isolated_file_system_registry.h"

#include "engine/base/rand_util.h"

namespace content {

// static
IsolatedFileSystemRegistry* IsolatedFileSystemRegistry::Get() {
  static base::NoDestructor<IsolatedFileSystemRegistry> registry;
  return registry.get();
}

std::string IsolatedFileSystemRegistry::RegisterFileSystemForPath(int type, const base::FilePath& path,
                                                                  const std::string& register_name) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string id;
  do {
    // A second round would otherwise append to the colliding id and give 64 digits instead of 32.
    id.clear();
    for (int i = 0; i < 32; ++i) id.push_back(kHexDigits[base::RandInt(0, 15)]);
  } while (entries_.count(id));
  entries_[id] = {type, path, register_name};
  return id;
}

void IsolatedFileSystemRegistry::RevokeFileSystemByPath(const base::FilePath& path) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // One path may hold several ids, so the scan goes on after a match; erase hands back the
    // following iterator because the erased one is invalid.
    it = it->second.path == path ? entries_.erase(it) : std::next(it);
  }
}

base::FilePath IsolatedFileSystemRegistry::GetPath(const std::string& id) const {
  auto found = entries_.find(id);
  return found == entries_.end() ? base::FilePath() : found->second.path;
}

// static
std::string IsolatedFileSystemRegistry::GetFileSystemName(const std::string& origin, const std::string& id) {
  return origin + ":Isolated_" + id;
}

// static
std::string IsolatedFileSystemRegistry::GetFileSystemRootUrl(const std::string& origin, const std::string& id,
                                                             const std::string& root_name) {
  return "filesystem:" + origin + "/isolated/" + id + "/" + root_name + "/";
}

}  // namespace content
