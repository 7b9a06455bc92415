/*
 * Holds the status of one origin's read or write access to one path, and settles it by putting the
 * question to the profile's permission manager. A request first passes checks on the grant, the
 * frame, the user activation and the origin; a failed check answers the callback at once and
 * leaves the status as it was.
 */
#include "src/browser/permissions/file_access_grant.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/browser/permissions/file_access_permissions.h"
#include "src/browser/permissions/permission_manager.h"
#include "src/browser/session/session_context.h"

namespace browser {

FileAccessGrant::FileAccessGrant(base::WeakPtr<FileAccessPermissions> owner, net::Origin origin,
                                 content::FileSystemHandleKind kind, bool write, base::FilePath path)
    : owner_(std::move(owner)), origin_(std::move(origin)), kind_(kind), write_(write), path_(std::move(path)) {}

// The owner's maps hold bare pointers to grants, so this one must be taken out before its memory
// goes.
FileAccessGrant::~FileAccessGrant() {
  if (owner_) owner_->ForgetGrant(this);
}

void FileAccessGrant::RequestPermission(content::GlobalRenderFrameHostId frame_id, UserActivation activation,
                                        base::OnceCallback<void(Outcome outcome)> callback) {
  if (status_ != Status::kAsk || !owner_) return std::move(callback).Run(Outcome::kGrantedByPolicy);
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(frame_id);
  if (!frame || frame->GetLifecycleState() != content::RenderFrameHost::LifecycleState::kActive || frame->IsBarred()) {
    return std::move(callback).Run(Outcome::kNoFrame);
  }
  if (activation == UserActivation::kRequired && !frame->HasStickyUserActivation()) {
    return std::move(callback).Run(Outcome::kNoUserActivation);
  }
  if (!content::WebContents::FromRenderFrameHost(frame)) return std::move(callback).Run(Outcome::kNoFrame);
  const net::Origin& frame_origin = frame->GetLastCommittedOrigin();
  if (!frame_origin.IsSameOriginWith(origin_)) return std::move(callback).Run(Outcome::kThirdPartyContext);
  base::Value::Dict details;
  details.Set("entryPath", path_.value());
  details.Set("folder", kind_ == content::FileSystemHandleKind::kDirectory);
  details.Set("accessKind", write_ ? "edit" : "view");
  // An opaque origin has no URL to show, so the manager gets an empty one.
  const net::Url requesting_url = frame_origin.opaque() ? net::Url() : net::Url(frame_origin.Serialize() + "/");
  // The bound reference keeps the grant alive until the answer comes, even if the handles let go
  // of it meanwhile.
  owner_->profile()->GetPermissionManager()->AskWithDetails(
      content::PermissionType::kFileSystem, frame, requesting_url, /*user_gesture=*/false, std::move(details),
      base::BindOnce(
          [](scoped_refptr<FileAccessGrant> grant, base::OnceCallback<void(Outcome)> callback,
             content::PermissionStatus status) {
            // Every status but granted ends as denied, so a request that was put to the manager
            // does not leave the grant at ask.
            const bool granted = status == content::PermissionStatus::kGranted;
            // Set before the callback runs, so that whatever it calls already reads the new
            // status.
            grant->SetStatus(granted ? Status::kGranted : Status::kDenied);
            std::move(callback).Run(granted ? Outcome::kUserGranted : Outcome::kUserDenied);
          },
          scoped_refptr<FileAccessGrant>(this), std::move(callback)));
}

}  // namespace browser
