#pragma once

// A loader client for the protocol tests that keeps how the load ended.

#include <optional>
#include <string>

#include "engine/ipc/receiver.h"
#include "engine/net/url_loader_client.h"

namespace browser {

class RecordingLoaderClient : public net::UrlLoaderClient {
 public:
  void OnReceiveResponse(net::UrlResponseHead, ipc::DataPipeConsumerHandle, std::optional<std::string>) override {}
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override { completion = status.error_code; }

  ipc::Receiver<net::UrlLoaderClient> receiver{this};
  std::optional<int> completion;
};

}  // namespace browser
