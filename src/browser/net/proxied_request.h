#pragma once

// One request of a RequestProxyFactory while the profile's web-request listeners see it: it stands between the
// requester (its loader and client) and the network side (a loader of the target factory) and calls the hooks
// at fixed points:
//   start      before anything is sent, and again after each redirect the requester follows; a listener may
//              block it (net::ERR_BLOCKED_BY_CLIENT) or redirect it: the requester then sees a 307 to the new URL
//              (kInternalRedirectReason) and nothing of the first URL reaches the network
//   headers    the request headers a listener may rewrite, then "headers sent"; then the network loader is made
//              (or, after a network redirect, told to follow with the header changes)
//   response   when a response or a redirect arrives, with the network side paused while a listener decides;
//              replacement headers of a response become its head, and a replaced head that redirects (a relative
//              location resolved against the request's URL) turns the response into that redirect, its body
//              never delivered; replacements for a redirect from the network are not applied
//   then "redirect" or "response begins", and at the end exactly one of "finish" or "failure"
// A requester that closes its loader or client ends the request with net::ERR_ABORTED. Every end removes the
// request from its factory, which destroys it.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/redirect_info.h"
#include "engine/net/resource_request.h"
#include "engine/net/traffic_annotation.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_response_head.h"
#include "src/browser/net/request_proxy_factory.h"
#include "src/browser/net/web_request_hooks.h"

namespace browser {

// The reason phrase of the 307 that a listener's redirect gives the requester.
inline constexpr char kInternalRedirectReason[] = "Internal Redirect";

class RequestProxyFactory::ProxiedRequest : public net::UrlLoader, public net::UrlLoaderClient {
 public:
  ProxiedRequest(RequestProxyFactory* factory, uint64_t web_request_id, int32_t frame_routing_id,
                 int32_t network_request_id, uint32_t options, net::ResourceRequest request,
                 const net::TrafficAnnotation& traffic_annotation, ipc::PendingReceiver<net::UrlLoader> loader,
                 ipc::PendingRemote<net::UrlLoaderClient> client);
  ProxiedRequest(const ProxiedRequest&) = delete;
  ProxiedRequest& operator=(const ProxiedRequest&) = delete;
  ~ProxiedRequest() override;

  // Runs the start stage; the request may end (and be destroyed) inside.
  void Start();

  // net::UrlLoader, from the requester:
  void FollowRedirect(std::vector<std::string> removed_headers, net::HttpRequestHeaders modified_headers) override;
  void SetPriority(int32_t priority, int32_t intra_priority_value) override;
  void PauseReadingBodyFromNet() override;
  void ResumeReadingBodyFromNet() override;

  // net::UrlLoaderClient, from the network side:
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info, net::UrlResponseHead head) override;
  void OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override;
  void OnUploadProgress(int64_t current, int64_t total) override;
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override;

 private:
  using Continuation = base::OnceCallback<void(int32_t)>;

  void RefreshDescriptor();
  void RecordResponse();
  void RunStartStage();
  void FinishStartStage(int32_t result);
  void RunHeadersStage();
  void FinishHeadersStage(std::set<std::string> removed_names, std::set<std::string> set_names, int32_t result);
  void RedirectBeforeStart();
  void RunResponseStage(Continuation continuation);
  void FinishResponseStage(int32_t result);
  void FinishRedirectStage(const net::RedirectInfo& info, int32_t result);
  void DropNetworkSide();
  void FailRequest(int32_t net_error);
  void OnRequesterGone();

  RequestProxyFactory* const factory_;
  net::ResourceRequest request_;
  const uint64_t web_request_id_;
  const int32_t frame_routing_id_;
  const int32_t network_request_id_;
  const uint32_t options_;
  const net::TrafficAnnotation traffic_annotation_;
  ipc::Receiver<net::UrlLoader> loader_receiver_{this};
  ipc::Remote<net::UrlLoaderClient> client_;
  RequestDescriptor descriptor_;
  ipc::Receiver<net::UrlLoaderClient> network_client_receiver_{this};
  ipc::Remote<net::UrlLoader> network_loader_;
  net::UrlResponseHead current_head_;
  ipc::DataPipeConsumerHandle body_;
  std::optional<std::string> cached_metadata_;
  scoped_refptr<net::HttpResponseHeaders> override_headers_;
  // Set by a start listener.
  net::Url redirect_url_;
  // The header changes of a redirect the requester follows, for the network loader once the stages ran.
  bool follow_pending_ = false;
  std::vector<std::string> follow_removed_;
  net::HttpRequestHeaders follow_modified_;
  bool ended_ = false;
  base::WeakPtrFactory<ProxiedRequest> weak_factory_{this};
};

}  // namespace browser
