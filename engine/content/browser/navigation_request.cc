/*
 * Carries the state of one navigation from its load parameters to the fetch of its document. The
 * constructor seeds the embedded handle, and later steps write into that same handle, so observers
 * and throttles read the current state there. The fetch asks for the last URL of the handle's
 * redirect chain, as it stands when StartFetch runs.
 */
#include "engine/content/browser/navigation_request.h"

#include <utility>

namespace content {

// The chain starts with the requested URL, so GetURL, which returns its last element, has one from
// the start.
NavigationHandle::NavigationHandle(int64_t navigation_id, WebContents* web_contents, int frame_tree_node_id,
                                   bool is_main_frame, net::Url url)
    : navigation_id_(navigation_id),
      web_contents_(web_contents),
      frame_tree_node_id_(frame_tree_node_id),
      is_main_frame_(is_main_frame),
      redirect_chain_{std::move(url)} {}

NavigationHandle::~NavigationHandle() = default;

NavigationRequest::NavigationRequest(int64_t navigation_id, WebContents* page, int frame_tree_node_id,
                                     bool is_main_frame, const NavigationController::LoadURLParams& params,
                                     NavigationEntry* entry)
    : handle_(navigation_id, page, frame_tree_node_id, is_main_frame, params.url), params_(params), entry_(entry) {
  handle_.is_renderer_initiated_ = params.is_renderer_initiated;
  handle_.transition_ = params.transition_type;
  handle_.initiator_frame_id_ = params.initiator_frame_id;
  handle_.navigation_entry_ = entry;
}

NavigationRequest::~NavigationRequest() = default;

NavigationThrottle::ThrottleAction NavigationRequest::RunStartThrottles() {
  for (auto& throttle : throttles_) {
    if (throttle->WillStartRequest() == NavigationThrottle::CANCEL) return NavigationThrottle::CANCEL;
  }
  return NavigationThrottle::PROCEED;
}

// The caller adds the target with AddRedirect first, because throttles read it as the handle's
// URL.
NavigationThrottle::ThrottleAction NavigationRequest::RunRedirectThrottles() {
  for (auto& throttle : throttles_) {
    if (throttle->WillRedirectRequest() == NavigationThrottle::CANCEL) return NavigationThrottle::CANCEL;
  }
  return NavigationThrottle::PROCEED;
}

void NavigationRequest::StartFetch(ipc::PendingRemote<net::UrlLoaderFactory> factory,
                                   DocumentFetch::RedirectCallback on_redirect, DocumentFetch::DoneCallback on_done) {
  // The fetch gets a plain pointer to this factory, so StopFetch and the member order both destroy
  // fetch_ before factory_.
  factory_.Bind(std::move(factory));
  net::ResourceRequest request;
  request.url = handle_.GetURL();
  request.resource_type = handle_.IsInMainFrame() ? net::ResourceType::kMainFrame : net::ResourceType::kSubFrame;
  fetch_ =
      std::make_unique<DocumentFetch>(factory_.get(), std::move(request), std::move(on_redirect), std::move(on_done));
}

}  // namespace content
