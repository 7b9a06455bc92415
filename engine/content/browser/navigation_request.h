#pragma once

// One navigation of one frame-tree node, from its start to its end: the handle observers see, the
// throttles of the browser client, and the fetch of the document through the frame's URL-loader factory.

#include <memory>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/document_fetch.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/navigation_throttle.h"

namespace content {

class NavigationEntry;
class RenderFrameHost;
class WebContents;

class NavigationRequest {
 public:
  NavigationRequest(int64_t navigation_id, WebContents* page, int frame_tree_node_id, bool is_main_frame,
                    const NavigationController::LoadURLParams& params, NavigationEntry* entry);
  NavigationRequest(const NavigationRequest&) = delete;
  NavigationRequest& operator=(const NavigationRequest&) = delete;
  ~NavigationRequest();

  NavigationHandle* handle() { return &handle_; }
  base::WeakPtr<NavigationHandle> GetWeakHandle() { return handle_weak_factory_.GetWeakPtr(); }
  int64_t navigation_id() const { return handle_.GetNavigationId(); }
  NavigationEntry* entry() const { return entry_; }
  const NavigationController::LoadURLParams& params() const { return params_; }

  void set_throttles(std::vector<std::unique_ptr<NavigationThrottle>> throttles) { throttles_ = std::move(throttles); }
  // The throttles' answer at the start and at a redirect: the first that cancels decides.
  NavigationThrottle::ThrottleAction RunStartThrottles();
  NavigationThrottle::ThrottleAction RunRedirectThrottles();

  void StartFetch(ipc::PendingRemote<net::UrlLoaderFactory> factory, DocumentFetch::RedirectCallback on_redirect,
                  DocumentFetch::DoneCallback on_done);
  bool is_fetching() const { return fetch_ != nullptr; }
  void StopFetch() {
    fetch_.reset();
    factory_.reset();
  }

  void AddRedirect(const net::Url& url) { handle_.redirect_chain_.push_back(url); }
  void SetSameDocument() { handle_.is_same_document_ = true; }
  void SetResponse(scoped_refptr<net::HttpResponseHeaders> headers) { handle_.response_headers_ = std::move(headers); }
  void SetFailed(int net_error) { handle_.net_error_code_ = net_error; }
  void SetCommitted(RenderFrameHost* frame, bool is_error_page, NavigationEntry* entry) {
    handle_.has_committed_ = true;
    handle_.is_error_page_ = is_error_page;
    handle_.render_frame_host_ = frame;
    handle_.navigation_entry_ = entry;
  }
  // Where the commit goes; set when the commit is sent.
  bool commit_sent() const { return commit_sent_; }
  void set_commit_sent(bool is_error_page) {
    commit_sent_ = true;
    commit_is_error_page_ = is_error_page;
  }
  bool commit_is_error_page() const { return commit_is_error_page_; }

 private:
  NavigationHandle handle_;
  NavigationController::LoadURLParams params_;
  NavigationEntry* const entry_;
  std::vector<std::unique_ptr<NavigationThrottle>> throttles_;
  ipc::Remote<net::UrlLoaderFactory> factory_;
  std::unique_ptr<DocumentFetch> fetch_;
  bool commit_sent_ = false;
  bool commit_is_error_page_ = false;
  base::WeakPtrFactory<NavigationHandle> handle_weak_factory_{&handle_};
};

}  // namespace content
