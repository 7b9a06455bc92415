#pragma once

// The engine's frame host: one frame of a page in one renderer process. A page's frame-tree node gets a new
// host each time a new renderer takes it over; the host of a node whose renderer went stays, not live,
// until the node goes or a new host replaces it.

#include <map>
#include <memory>
#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/common/binder_map.h"

namespace content {

class FrameTreeNode;
class RenderProcessHost;
class RenderViewHostImpl;
class WebContentsImpl;

class RenderFrameHostImpl : public RenderFrameHost, private AssociatedInterfaceProvider {
 public:
  // `process` may be null: the initial host of a node, before any renderer.
  RenderFrameHostImpl(WebContentsImpl* page, FrameTreeNode* node, RenderProcessHost* process, int routing_id);
  RenderFrameHostImpl(const RenderFrameHostImpl&) = delete;
  RenderFrameHostImpl& operator=(const RenderFrameHostImpl&) = delete;
  ~RenderFrameHostImpl() override;

  static RenderFrameHostImpl* FromID(int process_id, int routing_id);

  // RenderFrameHost:
  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  GlobalRenderFrameHostId GetGlobalId() const override { return global_id_; }
  int GetFrameTreeNodeId() const override;
  RenderViewHost* GetRenderViewHost() const override;
  RenderFrameHost* GetParent() const override;
  RenderFrameHost* GetMainFrame() override;
  void ForEachRenderFrameHost(const base::RepeatingCallback<void(RenderFrameHost*)>& callback) override;
  LifecycleState GetLifecycleState() const override { return lifecycle_state_; }
  bool IsRenderFrameLive() const override { return live_; }
  const net::Url& GetLastCommittedURL() const override { return last_committed_url_; }
  const net::Origin& GetLastCommittedOrigin() const override { return last_committed_origin_; }
  const std::string& GetFrameName() const override;
  PageVisibilityState GetVisibilityState() const override;
  bool Reload() override;
  void CopyImageAt(int x, int y) override;
  void NotifyUserActivation() override { user_activated_ = true; }
  bool HasStickyUserActivation() const override { return user_activated_; }
  bool IsBarred() const override { return barred_; }
  void ExecuteJavaScript(const std::u16string& code, int world_id, bool has_user_gesture, bool wait_for_promise,
                         JavaScriptResultCallback callback) override;
  void GetDocumentContent(DocumentContentCallback callback) override;
  AssociatedInterfaceProvider& GetRemoteAssociatedInterfaces() override { return *this; }

  WebContentsImpl* page() const { return page_; }
  FrameTreeNode* frame_tree_node() const { return node_; }

  // The renderer made the frame; it is live until the renderer ends or the frame goes.
  void SetRenderFrameCreated(bool live);
  void set_lifecycle_state(LifecycleState state) { lifecycle_state_ = state; }
  void set_barred(bool barred) { barred_ = barred; }
  void SetLastCommitted(const net::Url& url, const net::Origin& origin);
  // Script executions and content requests still waiting for the renderer end as failed, once each.
  void FailPendingExecutions();
  // The binders of the interfaces the renderer's frame asks this host for (the browser client's map).
  AssociatedInterfaceRegistry& associated_registry() { return associated_registry_; }
  // A request of the renderer's frame that came over its process's connection: an associated interface, else
  // one of the frame's services (the browser client's map, bound with this frame); false (the caller closes the
  // endpoint) when neither has the name.
  bool BindRequestedInterface(const std::string& name, ipc::Connection& connection, uint32_t endpoint);

  base::WeakPtr<RenderFrameHostImpl> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  // AssociatedInterfaceProvider:
  void GetInterface(GenericPendingReceiver receiver) override;

  void OnExecutionDone(int request_id, bool failed, const std::string& json);
  void OnDocumentContent(int request_id, const std::string& json);

  WebContentsImpl* const page_;
  FrameTreeNode* const node_;
  RenderProcessHost* const process_;
  const int routing_id_;
  // Kept from the start: the process host may go before this host does.
  const GlobalRenderFrameHostId global_id_;
  bool live_ = false;
  bool user_activated_ = false;
  bool barred_ = false;
  LifecycleState lifecycle_state_ = LifecycleState::kActive;
  net::Url last_committed_url_;
  net::Origin last_committed_origin_;
  AssociatedInterfaceRegistry associated_registry_;
  BinderMapWithContext<RenderFrameHost*> frame_binders_;
  int next_execution_id_ = 1;
  std::map<int, JavaScriptResultCallback> pending_executions_;
  std::map<int, DocumentContentCallback> pending_content_requests_;
  base::WeakPtrFactory<RenderFrameHostImpl> weak_factory_{this};
};

}  // namespace content
