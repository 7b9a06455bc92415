#pragma once

// What observers and throttles see of one navigation, from its start to its end (DidFinishNavigation, after
// which the handle goes). The engine fills it as the navigation goes; everything here only reads.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/common/page_transition.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/url.h"

namespace content {

class NavigationEntry;
class RenderFrameHost;
class WebContents;

class NavigationHandle {
 public:
  NavigationHandle(const NavigationHandle&) = delete;
  NavigationHandle& operator=(const NavigationHandle&) = delete;
  ~NavigationHandle();

  int64_t GetNavigationId() const { return navigation_id_; }
  WebContents* GetWebContents() const { return web_contents_; }
  int GetFrameTreeNodeId() const { return frame_tree_node_id_; }
  bool IsInMainFrame() const { return is_main_frame_; }
  // Pages have one page each here, so the main frame is always the primary one.
  bool IsInPrimaryMainFrame() const { return is_main_frame_; }
  bool IsSameDocument() const { return is_same_document_; }
  bool IsRendererInitiated() const { return is_renderer_initiated_; }
  // The URL being loaded: after a redirect, its target.
  const net::Url& GetURL() const { return redirect_chain_.back(); }
  // The first URL, then each redirect's target.
  const std::vector<net::Url>& GetRedirectChain() const { return redirect_chain_; }
  PageTransition GetPageTransition() const { return transition_; }
  // The frame that asked for the navigation, when a renderer did.
  const std::optional<GlobalRenderFrameHostId>& GetInitiatorFrameId() const { return initiator_frame_id_; }

  bool HasCommitted() const { return has_committed_; }
  bool IsErrorPage() const { return is_error_page_; }
  // net::OK unless the navigation failed.
  int GetNetErrorCode() const { return net_error_code_; }
  // The frame the navigation committed in; null before the commit and when nothing committed.
  RenderFrameHost* GetRenderFrameHost() const { return render_frame_host_; }
  // The response's headers; null for schemes without any and before the response.
  const net::HttpResponseHeaders* GetResponseHeaders() const { return response_headers_.get(); }
  // The history entry the navigation commits to; null for a navigation that makes none.
  NavigationEntry* GetNavigationEntry() const { return navigation_entry_; }

 private:
  friend class NavigationRequest;
  NavigationHandle(int64_t navigation_id, WebContents* web_contents, int frame_tree_node_id, bool is_main_frame,
                   net::Url url);

  const int64_t navigation_id_;
  WebContents* const web_contents_;
  const int frame_tree_node_id_;
  const bool is_main_frame_;
  bool is_same_document_ = false;
  bool is_renderer_initiated_ = false;
  std::vector<net::Url> redirect_chain_;
  PageTransition transition_ = kPageTransitionLink;
  std::optional<GlobalRenderFrameHostId> initiator_frame_id_;
  bool has_committed_ = false;
  bool is_error_page_ = false;
  int net_error_code_ = 0;
  RenderFrameHost* render_frame_host_ = nullptr;
  scoped_refptr<net::HttpResponseHeaders> response_headers_;
  NavigationEntry* navigation_entry_ = nullptr;
};

}  // namespace content
