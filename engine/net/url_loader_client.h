#pragma once

// What a loader tells the code that asked for a resource: the response head with a pipe that carries the body,
// then how the load ended. Calls arrive as tasks on the client's sequence.

#include <optional>
#include <string>

#include "engine/ipc/data_pipe.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/net/url_loader_completion_status.h"
#include "engine/net/url_response_head.h"

namespace net {

class UrlLoaderClient {
 public:
  class Proxy;

  virtual ~UrlLoaderClient() = default;

  virtual void OnReceiveResponse(UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                                 std::optional<std::string> cached_metadata) = 0;
  virtual void OnComplete(const UrlLoaderCompletionStatus& status) = 0;
};

class UrlLoaderClient::Proxy : public ipc::InterfaceProxy<UrlLoaderClient> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void OnReceiveResponse(UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string> cached_metadata) override {
    Post(&UrlLoaderClient::OnReceiveResponse, std::move(head), std::move(body), std::move(cached_metadata));
  }
  void OnComplete(const UrlLoaderCompletionStatus& status) override { Post(&UrlLoaderClient::OnComplete, status); }
};

}  // namespace net
