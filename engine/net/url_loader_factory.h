#pragma once

// Makes loaders. A factory lives as long as a receiver of it is bound; Clone() adds one. The factory, its
// loaders and their clients may each be in another process than the code that calls them.

#include <cstdint>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/resource_request.h"
#include "engine/net/traffic_annotation.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"
#include "engine/net/url_loader_param_traits.h"

namespace net {

class UrlLoaderFactory {
 public:
  class Proxy;

  virtual ~UrlLoaderFactory() = default;

  virtual void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t request_id, uint32_t options,
                                    const ResourceRequest& request, ipc::PendingRemote<UrlLoaderClient> client,
                                    const TrafficAnnotation& traffic_annotation) = 0;
  virtual void Clone(ipc::PendingReceiver<UrlLoaderFactory> receiver) = 0;

  using Methods = ipc::MethodList<&UrlLoaderFactory::CreateLoaderAndStart, &UrlLoaderFactory::Clone>;
};

class UrlLoaderFactory::Proxy : public ipc::InterfaceProxy<UrlLoaderFactory> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t request_id, uint32_t options,
                            const ResourceRequest& request, ipc::PendingRemote<UrlLoaderClient> client,
                            const TrafficAnnotation& traffic_annotation) override {
    Post(&UrlLoaderFactory::CreateLoaderAndStart, std::move(loader), request_id, options, request, std::move(client),
         traffic_annotation);
  }
  void Clone(ipc::PendingReceiver<UrlLoaderFactory> receiver) override {
    Post(&UrlLoaderFactory::Clone, std::move(receiver));
  }
};

}  // namespace net
