#pragma once

// One renderer's files and folders of the file-system-access interface: its documents' pickers and the
// handles they return. The renderer names a handle by the number given it here, never by a path; each
// handle belongs to the origin it was made for, and serves no document of another. What a handle may do is
// its read and write grant from the frame's browsing context (file_system_access_permission_context.h); the
// dialog is the browser client's (ContentBrowserClient::RunFileSystemPicker).
//
// A picker shows the dialog (starting in the folder the picker's id returned last), has each chosen path
// screened by the context (asking again on "try again"), remembers the folder and, for a folder, asks the
// application for its read grant before the page gets it.
//
// UI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/file_system_access_permission_context.h"
#include "engine/net/origin.h"

namespace content {

class RenderFrameHostImpl;

class FileSystemAccessHost {
 public:
  // The renderer's view of a handle: its number, its entry's name, whether it is a folder.
  struct Entry {
    int32_t handle = 0;
    std::string name;
    bool directory = false;
  };
  // Of a picker: the entries, or none when the user cancelled or the application refused.
  using PickerCallback = base::OnceCallback<void(std::optional<std::vector<Entry>> entries)>;
  // A permission's state: 0 granted, 1 denied, 2 to be asked.
  using StateCallback = base::OnceCallback<void(int32_t state)>;
  // What a folder's entry lookup gives.
  enum class ChildResult : int32_t { kOk = 0, kNotFound = 1, kTypeMismatch = 2, kInvalidName = 3, kNotAllowed = 4 };

  FileSystemAccessHost();
  FileSystemAccessHost(const FileSystemAccessHost&) = delete;
  FileSystemAccessHost& operator=(const FileSystemAccessHost&) = delete;
  ~FileSystemAccessHost();

  void ShowPicker(RenderFrameHostImpl* frame, FileSystemPickerKind kind, const std::string& id, bool multiple,
                  PickerCallback callback);
  // The handle's read (or write) permission; with `request`, asked of the application when it is to be asked.
  void Permission(RenderFrameHostImpl* frame, int32_t handle, bool write, bool request, StateCallback callback);
  ChildResult GetChild(RenderFrameHostImpl* frame, int32_t directory_handle, const std::string& name, bool directory,
                       Entry* entry);

 private:
  struct Handle {
    net::Origin origin;
    base::FilePath path;
    FileSystemHandleKind kind;
    scoped_refptr<FileSystemAccessPermissionGrant> read;
    scoped_refptr<FileSystemAccessPermissionGrant> write;
  };
  class PickerRun;

  // The handle of that number made for the frame's origin; null for any other.
  Handle* HandleFor(RenderFrameHostImpl* frame, int32_t handle);
  Entry AddHandle(Handle handle);
  void OnPickerDone(PickerRun* run);

  int32_t next_handle_ = 1;
  std::map<int32_t, Handle> handles_;
  std::map<PickerRun*, std::unique_ptr<PickerRun>> runs_;
  base::WeakPtrFactory<FileSystemAccessHost> weak_factory_{this};
};

}  // namespace content
