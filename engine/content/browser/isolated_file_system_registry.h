#pragma once

// Folders handed to a renderer as file systems of their own: each registered path gets an id; the file system's
// name and its root URL are made from the origin that uses it and that id.
//
//   std::string id = registry->RegisterFileSystemForPath(kFileSystemTypeNativeLocal, path, "<root>");
//   registry->GetFileSystemName(origin, id);                 // "file:///:Isolated_<id>"
//   registry->GetFileSystemRootUrl(origin, id, "<root>");    // "filesystem:file:///isolated/<id>/<root>/"
//
// UI thread only.

#include <map>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/no_destructor.h"

namespace content {

// The type of a folder of the local disk given as a file system.
inline constexpr int kFileSystemTypeNativeLocal = 101;

class IsolatedFileSystemRegistry {
 public:
  static IsolatedFileSystemRegistry* Get();

  IsolatedFileSystemRegistry(const IsolatedFileSystemRegistry&) = delete;
  IsolatedFileSystemRegistry& operator=(const IsolatedFileSystemRegistry&) = delete;

  // A new id for `path` (32 upper-case hex digits); a path registered again gets another.
  std::string RegisterFileSystemForPath(int type, const base::FilePath& path, const std::string& register_name);
  // Forgets every file system of `path`.
  void RevokeFileSystemByPath(const base::FilePath& path);
  // The path of a registered id; empty for none.
  base::FilePath GetPath(const std::string& id) const;

  static std::string GetFileSystemName(const std::string& origin, const std::string& id);
  static std::string GetFileSystemRootUrl(const std::string& origin, const std::string& id,
                                          const std::string& root_name);

 private:
  friend class base::NoDestructor<IsolatedFileSystemRegistry>;

  struct Entry {
    int type;
    base::FilePath path;
    std::string name;
  };

  IsolatedFileSystemRegistry() = default;
  ~IsolatedFileSystemRegistry() = default;

  std::map<std::string, Entry> entries_;
};

}  // namespace content
