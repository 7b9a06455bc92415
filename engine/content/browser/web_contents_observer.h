#pragma once

// Hears what happens to one page. Derive, call Observe(page) (or pass the page to the constructor), and
// override the notices wanted. An observer may stop observing, or observe another page, inside any notice;
// it is not called again by the page it left. After WebContentsDestroyed the observer observes nothing.
//
// The order of the notices of a load, a failure, a redirect, a same-document move, a renderer's end, a page
// opened by script and a close is fixed once and written in docs/architecture.md ("The engine page").

#include <cstdint>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/base/files/file_path.h"
#include "engine/base/process/termination_status.h"
#include "engine/content/common/favicon_url.h"
#include "engine/net/url.h"

namespace content {

class NavigationEntry;
class NavigationHandle;
class RenderFrameHost;
class RenderProcessHost;
class RenderViewHost;
class RenderWidgetHost;
class WebContents;

// What a commit did to the history.
struct LoadCommittedDetails {
  NavigationEntry* entry = nullptr;
  bool is_main_frame = true;
  bool is_same_document = false;
  // The commit replaced the entry it was on instead of adding one.
  bool did_replace_entry = false;
  int previous_entry_index = -1;
};

class WebContentsObserver : public base::CheckedObserver {
 public:
  WebContentsObserver(const WebContentsObserver&) = delete;
  WebContentsObserver& operator=(const WebContentsObserver&) = delete;

  // Frames, as their renderer makes and ends them.
  virtual void RenderFrameCreated(RenderFrameHost* render_frame_host) {}
  virtual void RenderFrameDeleted(RenderFrameHost* render_frame_host) {}
  // The node's host was swapped (a new renderer); `old_host` may be null.
  virtual void RenderFrameHostChanged(RenderFrameHost* old_host, RenderFrameHost* new_host) {}
  // A frame of the tree went for good.
  virtual void FrameDeleted(int frame_tree_node_id) {}
  virtual void RenderViewReady() {}
  virtual void RenderViewDeleted(RenderViewHost* render_view_host) {}
  // The renderer of the main frame ended while the page needed it.
  virtual void PrimaryMainFrameRenderProcessGone(base::TerminationStatus status) {}

  // Loading, over all the page's frames.
  virtual void DidStartLoading() {}
  virtual void DidStopLoading() {}

  virtual void DidStartNavigation(NavigationHandle* navigation_handle) {}
  virtual void DidRedirectNavigation(NavigationHandle* navigation_handle) {}
  virtual void ReadyToCommitNavigation(NavigationHandle* navigation_handle) {}
  virtual void NavigationEntryCommitted(const LoadCommittedDetails& details) {}
  virtual void DidFinishNavigation(NavigationHandle* navigation_handle) {}

  virtual void DOMContentLoaded(RenderFrameHost* render_frame_host) {}
  virtual void DidFinishLoad(RenderFrameHost* render_frame_host, const net::Url& validated_url) {}
  virtual void DidFailLoad(RenderFrameHost* render_frame_host, const net::Url& validated_url, int error_code) {}
  // The title changed; the entry is the committed one, or null.
  virtual void TitleWasSet(NavigationEntry* entry) {}

  // The renderer of the page stopped answering, and answers again.
  virtual void OnRendererUnresponsive(RenderProcessHost* render_process_host) {}
  virtual void OnRendererResponsive(RenderProcessHost* render_process_host) {}
  // The page's before-unload listeners kept it (its leave-page dialog was answered "stay"): no close follows.
  virtual void BeforeUnloadDialogCancelled() {}

  // The page's sound became audible or silent; its media began playing, or paused.
  virtual void OnAudioStateChanged(bool audible) {}
  virtual void MediaStartedPlaying() {}
  virtual void MediaStoppedPlaying() {}
  // A plugin process of the page ended unexpectedly.
  virtual void PluginCrashed(const base::FilePath& plugin_path, int32_t plugin_pid) {}
  // The page's widget took the input focus, or gave it up.
  virtual void OnWebContentsFocused(RenderWidgetHost* render_widget_host) {}
  virtual void OnWebContentsLostFocus(RenderWidgetHost* render_widget_host) {}
  // The main frame's document declared another theme colour (WebContents::GetThemeColor), or none.
  virtual void DidChangeThemeColor() {}
  // The icons the main frame's document declares, in document order.
  virtual void DidUpdateFaviconURL(RenderFrameHost* render_frame_host, const std::vector<FaviconURL>& candidates) {}

  // The page is being destroyed; its frames are still there, its user data too.
  virtual void WebContentsDestroyed() {}

  WebContents* web_contents() const { return web_contents_; }
  // Stops observing the current page (if any) and observes `web_contents` (may be null).
  void Observe(WebContents* web_contents);

 protected:
  explicit WebContentsObserver(WebContents* web_contents = nullptr);
  ~WebContentsObserver() override;

 private:
  friend class WebContentsImpl;
  void ResetWebContents() { web_contents_ = nullptr; }

  WebContents* web_contents_ = nullptr;
};

}  // namespace content
