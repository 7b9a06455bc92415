/*
 * Decides what the pages of a profile may do, through the installed handlers or, for requests and
 * checks without one, by whether the document is the application's own. Requests go through
 * DispatchRequest: an entry enters the pending table, the handler is asked type by type, and
 * OnHandlerAnswer completes the entry when the replies are in. Checks go through QueryWithDetails
 * and return in the same call; the GetPermissionStatus variants choose the frame and URLs for it.
 * Handlers may call back into the manager, so copies of them are run, and the table is brought up
 * to date before they get control.
 */
#include "src/browser/permissions/permission_manager.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/net/origin.h"
#include "src/browser/session/session_context.h"

namespace browser {
namespace {

using content::PermissionStatus;

// The URL an origin stands for: none for an opaque one.
net::Url UrlOfOrigin(const net::Origin& origin) {
  if (origin.opaque()) return net::Url();
  return net::Url(origin.Serialize() + "/");
}

// The frame's document and its place, as the handlers see them.
void AddFrameDetails(content::RenderFrameHost* frame, base::Value::Dict& details) {
  if (!frame) {
    details.Set("topFrame", false);
    return;
  }
  details.Set("frameUrl", frame->GetLastCommittedURL().spec());
  details.Set("topFrame", frame->GetParent() == nullptr);
}

}  // namespace

PermissionManager::PermissionManager(SessionContext* profile) : profile_(profile) {}

PermissionManager::~PermissionManager() = default;

// Only served schemes count, not overridden ones: a profile that overrides https does not turn
// https pages into application content. The file scheme passes even with no profile.
bool PermissionManager::IsApplicationContent(const net::Url& url) const {
  if (!url.is_valid()) return false;
  if (url.scheme() == "file") return true;
  return profile_ && profile_->scheme_handlers()->FindServed(url.scheme()) != nullptr;
}

void PermissionManager::SetRequestHandler(RequestHandler handler) {
  DCHECK_ON_MAIN_THREAD();
  // Noted before the move empties `handler`. Replacing one handler with another answers nothing:
  // requests under way go on waiting for the replies handed to the old one.
  const bool clearing = !handler;
  request_handler_ = std::move(handler);
  if (!clearing) return;
  // Taken out first: an answer may run script that asks again.
  for (PendingPermissionRequest& request : pending_.TakeAll()) {
    // Only the frame's id was kept, so the frame is looked up again. When it or its page is gone
    // or going, the callback is dropped unrun; a request made without a frame is answered with no
    // such test.
    if (request.frame) {
      content::RenderFrameHost* frame = content::RenderFrameHost::FromID(*request.frame);
      content::WebContents* page = frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
      if (!page || page->IsBeingDestroyed()) continue;
    }
    if (request.answer) std::move(request.answer).Run(request.results);
  }
}

void PermissionManager::AskWithDetails(content::PermissionType type, content::RenderFrameHost* frame,
                                       const net::Url& requesting_url, bool user_gesture, base::Value::Dict details,
                                       StatusCallback answer) {
  DCHECK_ON_MAIN_THREAD();
  if (frame && frame->IsBarred()) return std::move(answer).Run(PermissionStatus::kDenied);
  // The single permission becomes a list of one, and the callback below takes its status back out.
  // An empty list counts as denied, so front() is not called on it.
  content::PermissionRequestDescription request{{type}, user_gesture, requesting_url};
  DispatchRequest(frame, request, std::move(details),
                  base::BindOnce(
                      [](StatusCallback answer, const std::vector<PermissionStatus>& statuses) {
                        std::move(answer).Run(statuses.empty() ? PermissionStatus::kDenied : statuses.front());
                      },
                      std::move(answer)));
}

void PermissionManager::RequestPermissions(content::RenderFrameHost* frame,
                                           const content::PermissionRequestDescription& request,
                                           StatusesCallback callback) {
  DCHECK_ON_MAIN_THREAD();
  if (frame && frame->IsBarred()) {
    return std::move(callback).Run(std::vector<PermissionStatus>(request.types.size(), PermissionStatus::kDenied));
  }
  DispatchRequest(frame, request, base::Value::Dict(), std::move(callback));
}

void PermissionManager::DispatchRequest(content::RenderFrameHost* frame,
                                        const content::PermissionRequestDescription& request, base::Value::Dict details,
                                        StatusesCallback callback) {
  // With no types there would be no reply to complete an entry, and it would stay in the table.
  if (request.types.empty()) return std::move(callback).Run({});
  // Once every request number was given out nothing more is asked.
  if (!request_handler_ || pending_.exhausted()) {
    // The frame's document decides; the caller's URL counts only without a frame. With a handler
    // installed but the numbers used up the answer is denied even for a file document, since the
    // application did not get to decide.
    const net::Url& document = frame ? frame->GetLastCommittedURL() : request.requesting_origin;
    const PermissionStatus status =
        !request_handler_ && IsApplicationContent(document) ? PermissionStatus::kGranted : PermissionStatus::kDenied;
    return std::move(callback).Run(std::vector<PermissionStatus>(request.types.size(), status));
  }
  content::WebContents* page = frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  std::optional<content::GlobalRenderFrameHostId> frame_id;
  if (frame) frame_id = frame->GetGlobalId();
  // The entry must exist before the handler runs, since the handler may reply at once and
  // OnHandlerAnswer looks the request up by this id.
  const int32_t id = pending_.Add(PendingPermissionRequest(frame_id, std::move(callback), request.types));
  // A request of no frame tells nothing of one.
  if (frame) AddFrameDetails(frame, details);
  const base::Value details_value(std::move(details));
  for (size_t index = 0; index < request.types.size(); ++index) {
    // The handler may have been cleared, answering the request, while it was asked for an earlier type.
    if (!request_handler_ || !pending_.Contains(id)) return;
    // The copy keeps the callback alive if it replaces itself. The slot is read anew on each turn,
    // so with three types a handler replaced during the first leaves the other two to its
    // successor.
    RequestHandler handler = request_handler_;
    // The id and index tie a reply to its type, and the weak pointer makes a reply that comes
    // after the manager's end do nothing.
    handler.Run(page, request.types[index],
                base::BindOnce(&PermissionManager::OnHandlerAnswer, weak_factory_.GetWeakPtr(), id, index),
                details_value);
  }
}

void PermissionManager::OnHandlerAnswer(int32_t id, size_t index, PermissionStatus status) {
  // Filled only by the reply that completes the request. With two types, a reply for index 1 gives
  // nothing yet; the one for index 0 then returns the request, its results in the order of the
  // types.
  std::optional<PendingPermissionRequest> done = pending_.Answer(id, index, status);
  if (done && done->answer) std::move(done->answer).Run(done->results);
}

bool PermissionManager::QueryWithDetails(content::PermissionType type, content::RenderFrameHost* frame,
                                         const net::Url& requesting_url, base::Value::Dict details) {
  DCHECK_ON_MAIN_THREAD();
  if (!check_handler_) return IsApplicationContent(frame ? frame->GetLastCommittedURL() : requesting_url);
  AddFrameDetails(frame, details);
  if (type == content::PermissionType::kAudioCapture) details.Set("medium", "microphone");
  if (type == content::PermissionType::kVideoCapture) details.Set("medium", "camera");
  content::WebContents* page = frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  // A copy: the handler may replace itself while it runs.
  CheckHandler handler = check_handler_;
  return handler.Run(page, type, requesting_url, base::Value(std::move(details)));
}

PermissionStatus PermissionManager::GetPermissionStatus(content::PermissionType type, const net::Url& requesting_origin,
                                                        const net::Url& embedding_origin) {
  // With no frame the handler gets a null page and topFrame false, and has to judge by the type
  // and the two URLs.
  base::Value::Dict details;
  details.Set("outerUrl", embedding_origin.spec());
  return QueryWithDetails(type, nullptr, requesting_origin, std::move(details)) ? PermissionStatus::kGranted
                                                                                : PermissionStatus::kDenied;
}

PermissionStatus PermissionManager::GetPermissionStatusForCurrentDocument(content::PermissionType type,
                                                                          content::RenderFrameHost* frame) {
  if (!frame || frame->IsBarred()) return PermissionStatus::kDenied;
  base::Value::Dict details;
  details.Set("outerUrl", UrlOfOrigin(frame->GetMainFrame()->GetLastCommittedOrigin()).spec());
  return QueryWithDetails(type, frame, UrlOfOrigin(frame->GetLastCommittedOrigin()), std::move(details))
             ? PermissionStatus::kGranted
             : PermissionStatus::kDenied;
}

PermissionStatus PermissionManager::GetPermissionStatusForWorker(content::PermissionType type,
                                                                 int /*render_process_id*/,
                                                                 const net::Url& worker_url) {
  return GetPermissionStatus(type, worker_url, worker_url);
}

PermissionStatus PermissionManager::GetPermissionStatusForEmbeddedRequester(content::PermissionType type,
                                                                            content::RenderFrameHost* frame,
                                                                            const net::Origin& requesting_origin) {
  if (!frame || frame->IsBarred()) return PermissionStatus::kDenied;
  // The frame serves for the barred test and as the embedding origin but is not passed on. Without
  // a handler the requesting origin therefore decides, not the frame's document.
  return GetPermissionStatus(type, UrlOfOrigin(requesting_origin), UrlOfOrigin(frame->GetLastCommittedOrigin()));
}

bool PermissionManager::CheckDevicePermission(const base::Value::Dict& details) {
  DCHECK_ON_MAIN_THREAD();
  // Device grants have no default for application content: without a handler nothing is granted,
  // to file documents either.
  if (!device_handler_) return false;
  DeviceHandler handler = device_handler_;
  return handler.Run(details);
}

std::vector<uint8_t> PermissionManager::GetUnprotectedUsbClasses(const base::Value::Dict& details) {
  DCHECK_ON_MAIN_THREAD();
  if (!usb_classes_handler_) return {};
  UsbClassesHandler handler = usb_classes_handler_;
  return handler.Run(details);
}

void PermissionManager::RequestBluetoothPairing(const base::Value::Dict& details, PairingReply reply) {
  DCHECK_ON_MAIN_THREAD();
  if (!pairing_handler_) {
    // With no handler the reply runs at once with a refusal, so the asker is not left without an
    // answer.
    base::Value::Dict refusal;
    refusal.Set("confirmed", false);
    return std::move(reply).Run(std::move(refusal));
  }
  PairingHandler handler = pairing_handler_;
  handler.Run(details, std::move(reply));
}

}  // namespace browser
