/*
 * Keeps the main process's end of a frame working while its renderer may go at any moment. Hosts
 * made with a process sit in one map, keyed by process id and routing id, until they are
 * destroyed. Script runs and content requests take an id and park their callback here; the
 * renderer's reply carries just a weak pointer and that id. The reply, or the loss of the renderer
 * or host, takes the callback out and runs it. Nothing is sent to the renderer before
 * SetRenderFrameCreated(true). Interface requests go out by routing id and come in through two
 * binder maps filled at construction.
 */
#include "engine/content/browser/render_frame_host_impl.h"

#include <map>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/frame_tree_node.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents_impl.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/document_content_json.h"

namespace content {

namespace {

// Holds raw pointers and owns nothing: the constructor enters a host and the destructor takes it
// out. NoDestructor keeps the map itself usable until the process exits.
std::map<GlobalRenderFrameHostId, RenderFrameHostImpl*>& LiveFrames() {
  static base::NoDestructor<std::map<GlobalRenderFrameHostId, RenderFrameHostImpl*>> frames;
  return *frames;
}

}  // namespace

RenderFrameHost* RenderFrameHost::FromID(int process_id, int routing_id) {
  RenderFrameHostImpl* frame = RenderFrameHostImpl::FromID(process_id, routing_id);
  // A frame whose renderer went is gone for everyone outside the engine.
  return frame && frame->IsRenderFrameLive() ? frame : nullptr;
}

RenderFrameHost* RenderFrameHost::FromID(const GlobalRenderFrameHostId& id) {
  return FromID(id.child_id, id.frame_routing_id);
}

// Also finds hosts that are not live, such as one whose renderer has not made the frame yet or has
// ended; RenderFrameHost::FromID filters those out.
RenderFrameHostImpl* RenderFrameHostImpl::FromID(int process_id, int routing_id) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  auto found = LiveFrames().find(GlobalRenderFrameHostId{process_id, routing_id});
  return found == LiveFrames().end() ? nullptr : found->second;
}

RenderFrameHostImpl::RenderFrameHostImpl(WebContentsImpl* page, FrameTreeNode* node, RenderProcessHost* process,
                                         int routing_id)
    : page_(page),
      node_(node),
      process_(process),
      routing_id_(routing_id),
      global_id_{process ? process->GetID() : 0, routing_id} {
  // A host without a process has child id 0 in its global id and is not entered in the map, so no
  // lookup finds it and it gets no binders.
  if (process_) {
    LiveFrames().emplace(GetGlobalId(), this);
    ContentBrowserClient* client = GetContentClient() ? GetContentClient()->browser() : nullptr;
    if (client) {
      // The host is not live yet, so during these two calls RenderFrameHost::FromID still answers
      // null for it.
      client->RegisterFrameAssociatedBinders(*this, associated_registry_);
      client->RegisterFrameBinders(*this, frame_binders_);
    }
  }
}

RenderFrameHostImpl::~RenderFrameHostImpl() {
  // Runs before the map entry and the members go, so a callback can still look at the frame. The
  // erase uses the stored id because the process host may already be gone.
  FailPendingExecutions();
  if (process_) LiveFrames().erase(GetGlobalId());
}

int RenderFrameHostImpl::GetFrameTreeNodeId() const { return node_->frame_tree_node_id(); }

RenderViewHost* RenderFrameHostImpl::GetRenderViewHost() const { return live_ ? page_->GetRenderViewHost() : nullptr; }

RenderFrameHost* RenderFrameHostImpl::GetParent() const {
  return node_->parent() ? node_->parent()->current_frame_host() : nullptr;
}

RenderFrameHost* RenderFrameHostImpl::GetMainFrame() {
  FrameTreeNode* node = node_;
  while (node->parent()) node = node->parent();
  return node->current_frame_host();
}

void RenderFrameHostImpl::ForEachRenderFrameHost(const base::RepeatingCallback<void(RenderFrameHost*)>& callback) {
  // The next node is worked out after the callback returns, so the callback must leave the node it
  // was given in the tree.
  for (FrameTreeNode* node = node_; node; node = node->NextInPreOrder(node_)) {
    callback.Run(node->current_frame_host());
  }
}

const std::string& RenderFrameHostImpl::GetFrameName() const { return node_->name(); }

void RenderFrameHostImpl::SetRenderFrameCreated(bool live) {
  // Set before the callbacks fail: one that asks for another script then takes the path without a
  // renderer and gets a posted failure, instead of joining a map that nobody would answer.
  live_ = live;
  if (!live_) FailPendingExecutions();
}

void RenderFrameHostImpl::SetLastCommitted(const net::Url& url, const net::Origin& origin) {
  last_committed_url_ = url;
  last_committed_origin_ = origin;
}

RenderFrameHost::PageVisibilityState RenderFrameHostImpl::GetVisibilityState() const {
  // Every page state other than kVisible counts as hidden; kHiddenButPainting is not reported
  // here.
  return page_->GetVisibility() == WebContents::Visibility::kVisible ? PageVisibilityState::kVisible
                                                                     : PageVisibilityState::kHidden;
}

bool RenderFrameHostImpl::Reload() {
  if (!live_ || !last_committed_url_.is_valid()) return false;
  // A main frame reloads through the page's controller and answers true whatever comes of it. A
  // child frame navigates its own node to the last committed URL and answers whether
  // StartNavigation gave a result.
  if (!node_->parent()) {
    page_->GetController().Reload(ReloadType::kNormal, false);
    return true;
  }
  return static_cast<bool>(
      page_->StartNavigation(node_, NavigationController::LoadURLParams(last_committed_url_), nullptr));
}

void RenderFrameHostImpl::ExecuteJavaScript(const std::u16string& code, int world_id, bool has_user_gesture,
                                            bool wait_for_promise, JavaScriptResultCallback callback) {
  RendererControl* renderer = live_ && process_ ? process_->renderer() : nullptr;
  if (!renderer) {
    // As the renderer would answer for a frame that went: failed, from a task of its own.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(std::move(callback), true, base::Value()));
    return;
  }
  // The counter is shared with GetDocumentContent: a script, a content request and another script
  // get 1, 2 and 3. Ids are not handed out again, so a late reply cannot reach a newer request.
  const int request_id = next_execution_id_++;
  // The callback stays here rather than in the reply, so FailPendingExecutions can still run it
  // when no reply comes. It is stored before the call so that even an immediate answer finds it.
  pending_executions_.emplace(request_id, std::move(callback));
  renderer->ExecuteScript(
      routing_id_, world_id, code, has_user_gesture, wait_for_promise,
      base::BindOnce(
          [](base::WeakPtr<RenderFrameHostImpl> frame, int request_id, bool failed, std::string json) {
            if (frame) frame->OnExecutionDone(request_id, failed, json);
          },
          weak_factory_.GetWeakPtr(), request_id));
}

void RenderFrameHostImpl::OnExecutionDone(int request_id, bool failed, const std::string& json) {
  auto found = pending_executions_.find(request_id);
  // No entry means the request was already failed; running nothing here keeps the callback to one
  // call.
  if (found == pending_executions_.end()) return;
  JavaScriptResultCallback callback = std::move(found->second);
  // Taken out before it runs, since the callback may start more scripts or destroy this host;
  // nothing after the call touches a member.
  pending_executions_.erase(found);
  base::Value value;
  // A failed run drops its text. A successful one with empty or unreadable text gives a none value
  // with failed still false: "[1,2]" arrives as a list, "" as none.
  if (!failed && !json.empty()) {
    std::optional<base::Value> parsed = base::JSONReader::Read(json);
    if (parsed) value = std::move(*parsed);
  }
  std::move(callback).Run(failed, std::move(value));
}

void RenderFrameHostImpl::FailPendingExecutions() {
  // Both maps move into locals before the first callback runs, so a callback may add requests or
  // destroy the host without disturbing the loops. The clear() calls are needed because a
  // moved-from map has no guaranteed content.
  std::map<int, JavaScriptResultCallback> pending = std::move(pending_executions_);
  pending_executions_.clear();
  std::map<int, DocumentContentCallback> content_requests = std::move(pending_content_requests_);
  pending_content_requests_.clear();
  for (auto& [id, callback] : pending) std::move(callback).Run(true, base::Value());
  for (auto& [id, callback] : content_requests) std::move(callback).Run(std::nullopt);
}

// Follows the path of ExecuteJavaScript with a map of its own; nullopt takes the place of the
// failed flag.
void RenderFrameHostImpl::GetDocumentContent(DocumentContentCallback callback) {
  RendererControl* renderer = live_ && process_ ? process_->renderer() : nullptr;
  if (!renderer) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(std::move(callback), std::optional<gfx::DocumentContent>()));
    return;
  }
  const int request_id = next_execution_id_++;
  pending_content_requests_.emplace(request_id, std::move(callback));
  renderer->GetDocumentContent(routing_id_,
                               base::BindOnce(
                                   [](base::WeakPtr<RenderFrameHostImpl> frame, int request_id, std::string json) {
                                     if (frame) frame->OnDocumentContent(request_id, json);
                                   },
                                   weak_factory_.GetWeakPtr(), request_id));
}

void RenderFrameHostImpl::OnDocumentContent(int request_id, const std::string& json) {
  auto found = pending_content_requests_.find(request_id);
  if (found == pending_content_requests_.end()) return;
  DocumentContentCallback callback = std::move(found->second);
  pending_content_requests_.erase(found);
  std::move(callback).Run(DocumentContentFromJson(json));
}

void RenderFrameHostImpl::GetInterface(GenericPendingReceiver receiver) {
  // A request to a frame without a renderer is dropped, which closes the pipe.
  if (!live_ || !process_) return;
  if (process_->is_stand_in()) {
    process_->GetStandInFrameInterfaces(routing_id_).TryBindInterface(receiver);
    return;
  }
  if (!process_->channel()) return;
  receiver.SendBindRequest(process_->channel()->connection(), static_cast<uint32_t>(routing_id_));
}

bool RenderFrameHostImpl::BindRequestedInterface(const std::string& name, ipc::Connection& connection,
                                                 uint32_t endpoint) {
  // The associated registry goes first, so it wins when both maps have the name; the frame's
  // services are tried just when it refuses.
  return associated_registry_.TryBindInterface(name, connection, endpoint) ||
         frame_binders_.TryBind(this, name, connection, endpoint);
}

void RenderFrameHostImpl::CopyImageAt(int x, int y) { page_->LogCopyImageAt(this, x, y); }

}  // namespace content
