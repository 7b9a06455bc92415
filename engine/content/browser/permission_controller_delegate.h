#pragma once

// What a browsing context answers about the permissions of its documents and workers: the engine hands it
// every permission request of a frame and every status query. The embedder's profile returns its delegate
// from BrowserContext::GetPermissionControllerDelegate; a context without one refuses everything.
//
// UI thread only.

#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/content/common/permission_type.h"
#include "engine/net/origin.h"
#include "engine/net/url.h"

namespace content {

class RenderFrameHost;

struct PermissionRequestDescription {
  std::vector<PermissionType> types;
  bool user_gesture = false;
  net::Url requesting_origin;
};

class PermissionControllerDelegate {
 public:
  // One status per type of the request, in its order.
  using StatusesCallback = base::OnceCallback<void(const std::vector<PermissionStatus>& statuses)>;

  virtual ~PermissionControllerDelegate() = default;

  virtual void RequestPermissions(RenderFrameHost* frame, const PermissionRequestDescription& request,
                                  StatusesCallback callback) = 0;
  // The status of `type` for a requester embedded in `embedding_origin`, of no particular frame.
  virtual PermissionStatus GetPermissionStatus(PermissionType type, const net::Url& requesting_origin,
                                               const net::Url& embedding_origin) = 0;
  // The status of `type` for the document `frame` holds now.
  virtual PermissionStatus GetPermissionStatusForCurrentDocument(PermissionType type, RenderFrameHost* frame) = 0;
  virtual PermissionStatus GetPermissionStatusForWorker(PermissionType type, int render_process_id,
                                                        const net::Url& worker_url) = 0;
  virtual PermissionStatus GetPermissionStatusForEmbeddedRequester(PermissionType type, RenderFrameHost* frame,
                                                                   const net::Origin& requesting_origin) = 0;
};

}  // namespace content
