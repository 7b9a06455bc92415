#pragma once

// What a browsing context answers about the files and folders its documents reach through the file-system-
// access interface: the read and write grant of each entry an origin holds a handle to, the screening of the
// paths a user chooses, and the folder each picker id last returned. The embedder's profile returns its context
// from BrowserContext::GetFileSystemAccessPermissionContext; a context without one gives pages no picker.
//
// UI thread only; a grant's count is thread safe, as handles may be released anywhere.

#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/net/origin.h"

namespace content {

// What a picker is for, as the renderer numbers it.
enum class FileSystemPickerKind : int32_t { kOpenFile = 0, kSaveFile = 1, kDirectory = 2 };
enum class FileSystemHandleKind : int32_t { kFile = 0, kDirectory = 1 };
// What produced the path of a grant: a picker's open and save, a handle loaded again, a drop, nothing of the
// user's.
enum class FileSystemUserAction : int32_t { kOpen = 0, kSave = 1, kLoadFromStorage = 2, kDragAndDrop = 3, kNone = 4 };

class FileSystemAccessPermissionGrant : public base::RefCountedThreadSafe<FileSystemAccessPermissionGrant> {
 public:
  enum class Status : int32_t { kGranted = 0, kDenied = 1, kAsk = 2 };
  // The outcome of a request, as the engine numbers it.
  enum class Outcome : int32_t {
    kNoFrame = 1,
    kNoUserActivation = 2,
    kThirdPartyContext = 3,
    kUserGranted = 4,
    kUserDenied = 5,
    kRequestAborted = 6,
    kGrantedByPolicy = 7,
  };
  // Whether the request needs the frame's user activation.
  enum class UserActivation : int32_t { kRequired = 0, kNotRequired = 1 };

  virtual Status GetStatus() = 0;
  virtual base::FilePath GetPath() = 0;
  virtual void RequestPermission(GlobalRenderFrameHostId frame, UserActivation activation,
                                 base::OnceCallback<void(Outcome outcome)> callback) = 0;

 protected:
  friend class base::RefCountedThreadSafe<FileSystemAccessPermissionGrant>;
  virtual ~FileSystemAccessPermissionGrant() = default;
};

class FileSystemAccessPermissionContext {
 public:
  enum class PathKind : int32_t { kLocal = 0, kExternal = 1 };
  enum class ScreeningResult : int32_t { kAllowed = 0, kTryAgain = 1, kAbort = 2 };
  struct PathInfo {
    base::FilePath path;
    PathKind kind = PathKind::kLocal;
  };

  virtual ~FileSystemAccessPermissionContext() = default;

  virtual scoped_refptr<FileSystemAccessPermissionGrant> GetReadPermissionGrant(const net::Origin& origin,
                                                                                const base::FilePath& path,
                                                                                FileSystemHandleKind kind,
                                                                                FileSystemUserAction action) = 0;
  virtual scoped_refptr<FileSystemAccessPermissionGrant> GetWritePermissionGrant(const net::Origin& origin,
                                                                                 const base::FilePath& path,
                                                                                 FileSystemHandleKind kind,
                                                                                 FileSystemUserAction action) = 0;
  // Whether a path the user chose may be handed to the page; answered once.
  virtual void ConfirmSensitiveEntryAccess(const net::Origin& origin, PathKind path_kind, const base::FilePath& path,
                                           FileSystemHandleKind kind, FileSystemUserAction action,
                                           GlobalRenderFrameHostId frame,
                                           base::OnceCallback<void(ScreeningResult result)> callback) = 0;
  // The folder a picker of `id` ("" for none) returned last for the origin; an empty path when none.
  virtual void SetLastPickedDirectory(const net::Origin& origin, const std::string& id, const base::FilePath& path,
                                      PathKind kind) = 0;
  virtual PathInfo GetLastPickedDirectory(const net::Origin& origin, const std::string& id) = 0;
};

}  // namespace content
