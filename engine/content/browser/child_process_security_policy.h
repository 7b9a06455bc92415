#pragma once

// What each child process may request and commit. A child is known from Add (its host's creation) until
// Remove; an unknown child may do nothing. Web-safe schemes (http, https, ws, wss, data, blob and those the
// embedder registers) are open to every known child; anything else needs a grant of its scheme or of its
// origin. Origins compare as "scheme://host[:port]", scheme and host in lower case; a URL without "//"
// after its scheme (data:, about:) has no origin and is allowed only through its scheme.
//
// Any thread.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace content {

class ChildProcessSecurityPolicy {
 public:
  static ChildProcessSecurityPolicy* GetInstance();

  ChildProcessSecurityPolicy(const ChildProcessSecurityPolicy&) = delete;
  ChildProcessSecurityPolicy& operator=(const ChildProcessSecurityPolicy&) = delete;

  void Add(int child_id);
  // Forgets the child and its grants.
  void Remove(int child_id);

  // Every child may request and commit URLs of `scheme` (compared without case).
  void RegisterWebSafeScheme(std::string_view scheme);
  bool IsWebSafeScheme(std::string_view scheme) const;

  // Grants to an unknown child are dropped.
  void GrantRequestScheme(int child_id, std::string_view scheme);
  void GrantRequestOrigin(int child_id, std::string_view origin);
  // Committing an origin's documents includes requesting from it.
  void GrantCommitOrigin(int child_id, std::string_view origin);

  // What a child may do in an isolated file system (isolated_file_system_registry.h), by its id.
  enum FileSystemPermission : int {
    kReadFileSystem = 1,
    kWriteFileSystem = 2,
    kCreateFileSystemFile = 4,
    kCopyIntoFileSystem = 8
  };
  void GrantFileSystem(int child_id, const std::string& file_system_id, FileSystemPermission permission);
  // The FileSystemPermission bits of the child in that file system; 0 for none.
  int FileSystemPermissions(int child_id, const std::string& file_system_id) const;
  // Reading and writing the file or folder at `path` and everything below it.
  void GrantReadWritePath(int child_id, std::string_view path);
  bool CanReadWritePath(int child_id, std::string_view path) const;

  bool CanRequestURL(int child_id, std::string_view url) const;
  bool CanCommitURL(int child_id, std::string_view url) const;

  // "scheme://host[:port]" of `url` in lower case, empty when it has none.
  static std::string OriginOf(std::string_view url);

 private:
  struct ChildGrants {
    std::set<std::string> request_schemes;
    std::set<std::string> request_origins;
    std::set<std::string> commit_origins;
    std::map<std::string, int> file_systems;
    std::set<std::string> paths;
  };

  ChildProcessSecurityPolicy();
  ~ChildProcessSecurityPolicy() = delete;

  // Adds `value` to one of a known child's grant sets; an empty value or an unknown child grants nothing.
  void Grant(int child_id, std::set<std::string> ChildGrants::*grants, std::string value);

  mutable std::mutex mutex_;
  std::set<std::string> web_safe_schemes_;
  std::map<int, ChildGrants> children_;
};

}  // namespace content
