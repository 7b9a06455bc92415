#pragma once

// A profile's grants of files and folders to pages (the engine's file-system-access permission context): each
// handle a page holds carries a read and a write grant for its origin and path, shared by every handle of
// that origin, path and access. A grant starts to be asked, granted at once when a folder above it is granted
// for that access, or by what the user did (opening a file grants reading it, saving one writing it, a dropped
// entry reading it); a page asking for more asks the application's request handler (`fileSystem`, details
// {entryPath, folder, accessKind: "view" or "edit"}). A folder grant on a path that held a file grant (or the
// other way round) replaces it; the one replaced is denied.
//
// Each chosen path is screened against the blocked paths (blocked_paths.h) and the folder holding the
// profile's data folder, on the thread pool; a blocked one is put to the application as the session's
// `blocked-path-chosen` event, whose listener answers "allow", "tryAgain" or "deny" (anything else, no answer,
// no listener or no session: abort).
//
// The folder each picker id (of each origin) returned last is remembered, 32 named ids an origin and the one
// of pickers without an id.
//
// The profile makes it on first use (SessionContext::GetFileAccessPermissions) and owns it. UI thread only.

#include <map>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/time.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/file_system_access_permission_context.h"
#include "engine/net/origin.h"

namespace browser {

class FileAccessGrant;
class SessionContext;

class FileAccessPermissions : public content::FileSystemAccessPermissionContext {
 public:
  // The key of a picker without id, and the text before a named id's key.
  static constexpr char kDefaultPickerId[] = "default-id";
  static constexpr char kNamedPickerIdPrefix[] = "picker:";
  static constexpr size_t kRememberedIdLimit = 32;

  explicit FileAccessPermissions(SessionContext* profile);
  FileAccessPermissions(const FileAccessPermissions&) = delete;
  FileAccessPermissions& operator=(const FileAccessPermissions&) = delete;
  ~FileAccessPermissions() override;

  // content::FileSystemAccessPermissionContext:
  scoped_refptr<content::FileSystemAccessPermissionGrant> GetReadPermissionGrant(
      const net::Origin& origin, const base::FilePath& path, content::FileSystemHandleKind kind,
      content::FileSystemUserAction action) override;
  scoped_refptr<content::FileSystemAccessPermissionGrant> GetWritePermissionGrant(
      const net::Origin& origin, const base::FilePath& path, content::FileSystemHandleKind kind,
      content::FileSystemUserAction action) override;
  void ConfirmSensitiveEntryAccess(const net::Origin& origin, PathKind path_kind, const base::FilePath& path,
                                   content::FileSystemHandleKind kind, content::FileSystemUserAction action,
                                   content::GlobalRenderFrameHostId frame,
                                   base::OnceCallback<void(ScreeningResult result)> callback) override;
  void SetLastPickedDirectory(const net::Origin& origin, const std::string& id, const base::FilePath& path,
                              PathKind kind) override;
  PathInfo GetLastPickedDirectory(const net::Origin& origin, const std::string& id) override;

  // A grant lets its owner know when it goes.
  void ForgetGrant(FileAccessGrant* grant);
  SessionContext* profile() const { return profile_; }

  void SetClockForTesting(base::Time (*now)()) { now_ = now; }

 private:
  // Path to the grant stored for it (not owned: handles own grants).
  using GrantMap = std::map<base::FilePath, FileAccessGrant*>;
  struct OriginGrants {
    GrantMap read;
    GrantMap write;
  };

  scoped_refptr<content::FileSystemAccessPermissionGrant> GrantFor(const net::Origin& origin,
                                                                   const base::FilePath& path,
                                                                   content::FileSystemHandleKind kind,
                                                                   content::FileSystemUserAction action, bool write);
  bool HasGrantedAncestor(const GrantMap& grants, const base::FilePath& path) const;
  void OnPathScreened(const net::Origin& origin, const base::FilePath& path, content::FileSystemHandleKind kind,
                      content::FileSystemUserAction action, base::OnceCallback<void(ScreeningResult)> callback,
                      bool blocked);

  SessionContext* const profile_;
  // By serialized origin; opaque origins keep no grants.
  std::map<std::string, OriginGrants> grants_;
  std::map<std::string, base::Value::Dict> picked_directories_;
  base::Time (*now_)() = &base::Time::Now;
  base::WeakPtrFactory<FileAccessPermissions> weak_factory_{this};
};

}  // namespace browser
