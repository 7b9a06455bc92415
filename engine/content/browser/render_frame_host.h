#pragma once

// The main process's side of one frame of a page: the renderer process and routing id it lives under, its
// place in the page's frame tree, what it committed last, script execution in it, and the interfaces its two
// sides ask each other for.
//
// A frame host lives while its frame does; FromID finds it while its renderer has the frame, and null once the
// frame or its renderer went. UI thread only.

#include <optional>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/common/associated_interfaces.h"
#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/ui/gfx/document_content.h"

namespace content {

class RenderProcessHost;
class RenderViewHost;

class RenderFrameHost {
 public:
  enum class LifecycleState { kPendingCommit = 0, kActive = 1, kPendingDeletion = 2 };

  // Runs once: (false, the completion value) or (true, none) when the script threw, its promise was rejected,
  // or the frame or its renderer went first.
  using JavaScriptResultCallback = base::OnceCallback<void(bool failed, base::Value result)>;

  static RenderFrameHost* FromID(int process_id, int routing_id);
  static RenderFrameHost* FromID(const GlobalRenderFrameHostId& id);

  virtual ~RenderFrameHost() = default;

  virtual RenderProcessHost* GetProcess() const = 0;
  virtual int GetRoutingID() const = 0;
  virtual GlobalRenderFrameHostId GetGlobalId() const = 0;
  // The frame's node in its page's tree: stable across the hosts that serve it.
  virtual int GetFrameTreeNodeId() const = 0;
  virtual RenderViewHost* GetRenderViewHost() const = 0;

  // Null for a main frame.
  virtual RenderFrameHost* GetParent() const = 0;
  virtual RenderFrameHost* GetMainFrame() = 0;
  // This frame, then every frame below it, in pre-order; the walk does not recurse.
  virtual void ForEachRenderFrameHost(const base::RepeatingCallback<void(RenderFrameHost*)>& callback) = 0;

  virtual LifecycleState GetLifecycleState() const = 0;
  bool IsActive() const { return GetLifecycleState() == LifecycleState::kActive; }
  // The renderer made the frame and it has not gone.
  virtual bool IsRenderFrameLive() const = 0;

  virtual const net::Url& GetLastCommittedURL() const = 0;
  virtual const net::Origin& GetLastCommittedOrigin() const = 0;
  virtual const std::string& GetFrameName() const = 0;

  // As the frame's document sees its page: shown, or hidden (also while its window is covered).
  enum class PageVisibilityState { kVisible = 0, kHidden = 1, kHiddenButPainting = 2 };
  virtual PageVisibilityState GetVisibilityState() const = 0;

  // Loads the frame's document again; false when the frame has no renderer or no document to load.
  virtual bool Reload() = 0;

  // Copies the image at (x, y) of the frame's document; the engine keeps the request in its page's command
  // log (the documents it draws have no images).
  virtual void CopyImageAt(int x, int y) = 0;

  // Marks the frame as activated by the user, as a click or a key would; it stays so.
  virtual void NotifyUserActivation() = 0;
  virtual bool HasStickyUserActivation() const = 0;
  // A barred frame gets no permission: its requests are refused and its queries answered refused, without
  // asking anyone.
  virtual bool IsBarred() const { return false; }

  // Runs `code` in the frame's world `world_id` (0: the page's own), as a user gesture when asked, waiting
  // for a promise it gives when asked.
  virtual void ExecuteJavaScript(const std::u16string& code, int world_id, bool has_user_gesture, bool wait_for_promise,
                                 JavaScriptResultCallback callback) = 0;

  // What the frame's document shows, for drawing it: from the renderer, or nullopt once when the frame has
  // none or it goes first.
  using DocumentContentCallback = base::OnceCallback<void(std::optional<gfx::DocumentContent>)>;
  virtual void GetDocumentContent(DocumentContentCallback callback) = 0;

  // The renderer's side of the frame, asked for interfaces.
  virtual AssociatedInterfaceProvider& GetRemoteAssociatedInterfaces() = 0;
};

}  // namespace content
