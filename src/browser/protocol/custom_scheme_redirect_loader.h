#pragma once

// Carries a redirected custom-scheme request on: the client has been told of the redirect, and nothing else
// would follow it, as no network stack takes part in these loads. Holds the request's loader until the client
// follows, applies the redirect to the request and starts it again through the factory that served it, with the
// same loader and client; a request that comes back to a custom-scheme factory runs its handler again.
//
// Owns itself. Its three ends: follow (the restart), a loader the client dropped (freed without a completion),
// and a factory gone first (completed with -2). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/redirect_info.h"
#include "engine/net/resource_request.h"
#include "engine/net/traffic_annotation.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_loader_factory.h"

namespace browser {

class CustomSchemeRedirectLoader : public net::UrlLoader {
 public:
  static void Start(const net::RedirectInfo& redirect, ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id,
                    uint32_t options, const net::ResourceRequest& request,
                    ipc::PendingRemote<net::UrlLoaderClient> client, const net::TrafficAnnotation& traffic_annotation,
                    ipc::PendingRemote<net::UrlLoaderFactory> target_factory);

  CustomSchemeRedirectLoader(const CustomSchemeRedirectLoader&) = delete;
  CustomSchemeRedirectLoader& operator=(const CustomSchemeRedirectLoader&) = delete;

  // net::UrlLoader:
  void FollowRedirect(std::vector<std::string> removed_headers, net::HttpRequestHeaders modified_headers) override;
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

 private:
  CustomSchemeRedirectLoader(const net::RedirectInfo& redirect, ipc::PendingReceiver<net::UrlLoader> loader,
                             int32_t request_id, uint32_t options, const net::ResourceRequest& request,
                             ipc::PendingRemote<net::UrlLoaderClient> client,
                             const net::TrafficAnnotation& traffic_annotation,
                             ipc::PendingRemote<net::UrlLoaderFactory> target_factory);
  ~CustomSchemeRedirectLoader() override;

  void OnLoaderGone();
  void OnTargetFactoryGone();

  const net::RedirectInfo redirect_;
  ipc::Receiver<net::UrlLoader> loader_{this};
  const int32_t request_id_;
  const uint32_t options_;
  net::ResourceRequest request_;
  ipc::PendingRemote<net::UrlLoaderClient> client_;
  const net::TrafficAnnotation traffic_annotation_;
  ipc::Remote<net::UrlLoaderFactory> target_factory_;
};

}  // namespace browser
