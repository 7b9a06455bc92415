#pragma once

// What a loader tells the code that asked for a resource: the response head with a pipe that carries the body,
// then how the load ended. Calls arrive as tasks on the client's sequence.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_transport.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/net/redirect_info.h"
#include "engine/net/url_loader_completion_status.h"
#include "engine/net/url_loader_param_traits.h"
#include "engine/net/url_response_head.h"

namespace net {

class UrlLoaderClient {
 public:
  class Proxy;

  virtual ~UrlLoaderClient() = default;

  // The request is redirected to `redirect_info.new_url`; the loader follows only when FollowRedirect is
  // called, and a client that does not want to follow closes the loader.
  virtual void OnReceiveRedirect(const RedirectInfo& redirect_info, UrlResponseHead head) {}

  virtual void OnReceiveResponse(UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                                 std::optional<std::string> cached_metadata) = 0;
  // How much of the request's body has been sent, of `total` (-1 while a chunked body's size is unknown).
  virtual void OnUploadProgress(int64_t current, int64_t total) {}
  virtual void OnComplete(const UrlLoaderCompletionStatus& status) = 0;

  using Methods = ipc::MethodList<&UrlLoaderClient::OnReceiveRedirect, &UrlLoaderClient::OnReceiveResponse,
                                  &UrlLoaderClient::OnUploadProgress, &UrlLoaderClient::OnComplete>;
};

class UrlLoaderClient::Proxy : public ipc::InterfaceProxy<UrlLoaderClient> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void OnReceiveResponse(UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override {
    Post(&UrlLoaderClient::OnReceiveResponse, std::move(head), std::move(body), std::move(cached_metadata));
  }
  void OnReceiveRedirect(const RedirectInfo& redirect_info, UrlResponseHead head) override {
    Post(&UrlLoaderClient::OnReceiveRedirect, redirect_info, std::move(head));
  }
  void OnUploadProgress(int64_t current, int64_t total) override {
    Post(&UrlLoaderClient::OnUploadProgress, current, total);
  }
  void OnComplete(const UrlLoaderCompletionStatus& status) override { Post(&UrlLoaderClient::OnComplete, status); }
};

}  // namespace net
