/*
 * Runs file and folder pickers for pages and keeps what was picked as numbered handles, so a page
 * deals in numbers and names while full paths stay on this side. A picker run shows the dialog,
 * has the permission context screen each path in turn, collects read and write grants, then stores
 * the handles and answers. Later calls name a handle by number and get it only if the frame's
 * origin matches the handle's. A child reached through a folder handle becomes a handle of its
 * own.
 */
#include "engine/content/browser/file_system_access_host.h"

#include <optional>
#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/web_contents_impl.h"
#include "engine/content/common/content_client.h"

namespace content {
namespace {

using Grant = FileSystemAccessPermissionGrant;
using ScreeningResult = FileSystemAccessPermissionContext::ScreeningResult;

// A gap at any step, from a null frame to a missing browser context, gives null, which the callers
// treat as a refusal.
FileSystemAccessPermissionContext* ContextOf(RenderFrameHost* frame) {
  auto* impl = static_cast<RenderFrameHostImpl*>(frame);
  BrowserContext* browser_context = impl && impl->page() ? impl->page()->GetBrowserContext() : nullptr;
  return browser_context ? browser_context->GetFileSystemAccessPermissionContext() : nullptr;
}

bool IsGranted(const scoped_refptr<Grant>& grant) { return grant->GetStatus() == Grant::Status::kGranted; }

// A name of an entry in its folder: no separator, no step up or in place.
bool IsEntryName(const std::string& name) {
  // Names such as ".." or "a/b" would make the Append in GetChild reach something other than a
  // direct child, and a zero byte could cut the path short in a system call.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

// One picker from its dialog to its answer; the host owns it and drops it with its answer.
class FileSystemAccessHost::PickerRun {
 public:
  // The frame is kept as an id because it may go away while a dialog or prompt is open. The origin
  // is fixed here, so a later navigation does not change whom the grants are for. Asking for
  // multiple counts only when opening files.
  PickerRun(FileSystemAccessHost* host, RenderFrameHostImpl* frame, FileSystemPickerKind kind, std::string id,
            bool multiple, PickerCallback callback)
      : host_(host),
        frame_(frame->GetGlobalId()),
        origin_(frame->GetLastCommittedOrigin()),
        kind_(kind),
        handle_kind_(kind == FileSystemPickerKind::kDirectory ? FileSystemHandleKind::kDirectory
                                                              : FileSystemHandleKind::kFile),
        action_(kind == FileSystemPickerKind::kSaveFile ? FileSystemUserAction::kSave : FileSystemUserAction::kOpen),
        id_(std::move(id)),
        multiple_(multiple && kind == FileSystemPickerKind::kOpenFile),
        callback_(std::move(callback)) {}

  // Also runs again after kTryAgain: paths_ is then overwritten and screening restarts at index 0.
  // A cancelled or empty choice ends the run with nullopt.
  void Show() {
    RenderFrameHost* frame = RenderFrameHost::FromID(frame_);
    FileSystemAccessPermissionContext* context = ContextOf(frame);
    ContentBrowserClient* client = GetContentClient() ? GetContentClient()->browser() : nullptr;
    if (!context || !client) return Done(std::nullopt);
    std::optional<std::vector<base::FilePath>> paths =
        client->RunFileSystemPicker(frame, kind_, context->GetLastPickedDirectory(origin_, id_).path, multiple_);
    if (!paths || paths->empty()) return Done(std::nullopt);
    paths_ = std::move(*paths);
    ScreenFrom(0);
  }

 private:
  // Screens one path; OnScreened calls back with the next index. With two paths the index goes 0,
  // 1, and at 2 the run moves on to Finish, so no grant is fetched until all have passed.
  void ScreenFrom(size_t index) {
    if (index == paths_.size()) return Finish();
    FileSystemAccessPermissionContext* context = ContextOf(RenderFrameHost::FromID(frame_));
    if (!context) return Done(std::nullopt);
    // This call has to stay last: a callback run at once may reach Done, which deletes the run.
    // The weak pointer makes an answer that comes after the run is gone do nothing.
    context->ConfirmSensitiveEntryAccess(origin_, FileSystemAccessPermissionContext::PathKind::kLocal, paths_[index],
                                         handle_kind_, action_, frame_,
                                         base::BindOnce(&PickerRun::OnScreened, weak_factory_.GetWeakPtr(), index));
  }

  void OnScreened(size_t index, ScreeningResult result) {
    switch (result) {
      case ScreeningResult::kAllowed:
        return ScreenFrom(index + 1);
      case ScreeningResult::kTryAgain:
        return Show();
      case ScreeningResult::kAbort:
        return Done(std::nullopt);
    }
  }

  void Finish() {
    FileSystemAccessPermissionContext* context = ContextOf(RenderFrameHost::FromID(frame_));
    if (!context) return Done(std::nullopt);
    // The next picker starts from a picked folder itself but from a file's parent, so /a/b.txt
    // gives /a. Only the first path counts, and Show has already turned back an empty list.
    const base::FilePath folder =
        handle_kind_ == FileSystemHandleKind::kDirectory ? paths_.front() : paths_.front().DirName();
    context->SetLastPickedDirectory(origin_, id_, folder, FileSystemAccessPermissionContext::PathKind::kLocal);
    for (const base::FilePath& path : paths_) {
      handles_.push_back({origin_, path, handle_kind_,
                          context->GetReadPermissionGrant(origin_, path, handle_kind_, action_),
                          context->GetWritePermissionGrant(origin_, path, handle_kind_, action_)});
    }
    // A folder is read only once the application allows it.
    const scoped_refptr<Grant>& read = handles_.front().read;
    if (handle_kind_ == FileSystemHandleKind::kDirectory && read->GetStatus() == Grant::Status::kAsk) {
      return read->RequestPermission(frame_, Grant::UserActivation::kNotRequired,
                                     base::BindOnce(&PickerRun::OnFolderGrant, weak_factory_.GetWeakPtr()));
    }
    Answer();
  }

  void OnFolderGrant(Grant::Outcome /*outcome*/) {
    // The grant's present status decides, so the outcome goes unread. A refused folder ends the
    // run just as a cancelled dialog does.
    if (!IsGranted(handles_.front().read)) return Done(std::nullopt);
    Answer();
  }

  void Answer() {
    std::vector<Entry> entries;
    for (Handle& handle : handles_) entries.push_back(host_->AddHandle(std::move(handle)));
    Done(std::move(entries));
  }

  // Deletes this run.
  void Done(std::optional<std::vector<Entry>> entries) {
    // The answer goes out first because the callback and host_ are members of the run that
    // OnPickerDone destroys.
    std::move(callback_).Run(std::move(entries));
    host_->OnPickerDone(this);
  }

  FileSystemAccessHost* const host_;
  const GlobalRenderFrameHostId frame_;
  const net::Origin origin_;
  const FileSystemPickerKind kind_;
  const FileSystemHandleKind handle_kind_;
  const FileSystemUserAction action_;
  const std::string id_;
  const bool multiple_;
  PickerCallback callback_;
  std::vector<base::FilePath> paths_;
  std::vector<Handle> handles_;
  // Kept as the last member so that it is destroyed first, voiding the weak pointers before the
  // other members go.
  base::WeakPtrFactory<PickerRun> weak_factory_{this};
};

FileSystemAccessHost::FileSystemAccessHost() = default;
FileSystemAccessHost::~FileSystemAccessHost() = default;

void FileSystemAccessHost::ShowPicker(RenderFrameHostImpl* frame, FileSystemPickerKind kind, const std::string& id,
                                      bool multiple, PickerCallback callback) {
  auto run = std::make_unique<PickerRun>(this, frame, kind, id, multiple, std::move(callback));
  PickerRun* started = run.get();
  // Stored before Show, since the run may finish inside that call and erase itself from runs_. For
  // the same reason started must not be used afterwards.
  runs_[started] = std::move(run);
  started->Show();
}

void FileSystemAccessHost::OnPickerDone(PickerRun* run) { runs_.erase(run); }

FileSystemAccessHost::Entry FileSystemAccessHost::AddHandle(Handle handle) {
  const int32_t number = next_handle_++;
  // The name and kind are read before the handle is moved into the table. The same path picked
  // twice gets two numbers.
  Entry entry{number, handle.path.BaseName().value(), handle.kind == FileSystemHandleKind::kDirectory};
  handles_.emplace(number, std::move(handle));
  return entry;
}

FileSystemAccessHost::Handle* FileSystemAccessHost::HandleFor(RenderFrameHostImpl* frame, int32_t handle) {
  auto it = handles_.find(handle);
  // An unknown number and another origin's handle look the same to the caller. The frame's origin
  // is read on each call, so a frame that has moved to another origin can no longer use its old
  // handles.
  if (it == handles_.end() || !it->second.origin.IsSameOriginWith(frame->GetLastCommittedOrigin())) return nullptr;
  return &it->second;
}

void FileSystemAccessHost::Permission(RenderFrameHostImpl* frame, int32_t handle_number, bool write, bool request,
                                      StateCallback callback) {
  Handle* handle = HandleFor(frame, handle_number);
  if (!handle) return std::move(callback).Run(static_cast<int32_t>(Grant::Status::kDenied));
  scoped_refptr<Grant> grant = write ? handle->write : handle->read;
  // Without request this is a plain query; with it, only a grant still at kAsk leads to a prompt.
  if (!request || grant->GetStatus() != Grant::Status::kAsk) {
    return std::move(callback).Run(static_cast<int32_t>(grant->GetStatus()));
  }
  // The callback holds its own reference to the grant, so the status can be read after the wait
  // whatever becomes of the handle.
  grant->RequestPermission(
      frame->GetGlobalId(), Grant::UserActivation::kNotRequired,
      base::BindOnce([](scoped_refptr<Grant> grant, StateCallback callback,
                        Grant::Outcome) { std::move(callback).Run(static_cast<int32_t>(grant->GetStatus())); },
                     grant, std::move(callback)));
}

// The entry is written only when the result is kOk, so the caller must check the result before
// reading it.
FileSystemAccessHost::ChildResult FileSystemAccessHost::GetChild(RenderFrameHostImpl* frame, int32_t directory_handle,
                                                                 const std::string& name, bool directory,
                                                                 Entry* entry) {
  Handle* parent = HandleFor(frame, directory_handle);
  // Read access must already be granted, as nothing here asks for it. Checking before the disk is
  // touched keeps a page without access from learning which names exist.
  if (!parent || parent->kind != FileSystemHandleKind::kDirectory || !IsGranted(parent->read)) {
    return ChildResult::kNotAllowed;
  }
  if (!IsEntryName(name)) return ChildResult::kInvalidName;
  FileSystemAccessPermissionContext* context = ContextOf(frame);
  if (!context) return ChildResult::kNotAllowed;
  const base::FilePath path = parent->path.Append(name);
  {
    // One look at the entry the page names; the folder is the user's.
    base::ScopedAllowBlocking allow_blocking;
    if (!base::PathExists(path)) return ChildResult::kNotFound;
    if (base::DirectoryExists(path) != directory) return ChildResult::kTypeMismatch;
  }
  const FileSystemHandleKind kind = directory ? FileSystemHandleKind::kDirectory : FileSystemHandleKind::kFile;
  const net::Origin origin = parent->origin;
  *entry = AddHandle({origin, path, kind,
                      context->GetReadPermissionGrant(origin, path, kind, FileSystemUserAction::kLoadFromStorage),
                      context->GetWritePermissionGrant(origin, path, kind, FileSystemUserAction::kLoadFromStorage)});
  return ChildResult::kOk;
}

}  // namespace content
