#pragma once

// One read or write grant of a profile's FileAccessPermissions: an origin's access to a file or folder,
// shared by the handles that use it. It starts to be asked; a request asks the application (permission
// `fileSystem`) for a frame of the grant's own origin, and its answer stays: a granted or denied grant is not
// asked again. A grant outlives its owner as long as handles hold it; it then answers every request "granted
// by policy" without changing, and tells no one when it goes.
//
// UI thread only, but for the count.

#include "engine/base/files/file_path.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/file_system_access_permission_context.h"
#include "engine/net/origin.h"

namespace browser {

class FileAccessPermissions;

class FileAccessGrant : public content::FileSystemAccessPermissionGrant {
 public:
  FileAccessGrant(base::WeakPtr<FileAccessPermissions> owner, net::Origin origin, content::FileSystemHandleKind kind,
                  bool write, base::FilePath path);
  FileAccessGrant(const FileAccessGrant&) = delete;
  FileAccessGrant& operator=(const FileAccessGrant&) = delete;

  // content::FileSystemAccessPermissionGrant:
  Status GetStatus() override { return status_; }
  base::FilePath GetPath() override { return path_; }
  void RequestPermission(content::GlobalRenderFrameHostId frame, UserActivation activation,
                         base::OnceCallback<void(Outcome outcome)> callback) override;

  content::FileSystemHandleKind kind() const { return kind_; }
  void SetStatus(Status status) { status_ = status; }

 private:
  ~FileAccessGrant() override;

  const base::WeakPtr<FileAccessPermissions> owner_;
  const net::Origin origin_;
  const content::FileSystemHandleKind kind_;
  const bool write_;
  const base::FilePath path_;
  Status status_ = Status::kAsk;
};

}  // namespace browser
