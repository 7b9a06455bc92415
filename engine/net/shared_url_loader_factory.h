#pragma once

// A URL-loader factory that several users hold by reference, over one pipe to the factory that serves them
// (which may be in another process). Loads and clones go down that pipe in the order they are asked for.
//
//   auto factory = base::MakeRefCounted<net::SharedUrlLoaderFactory>(std::move(pending_factory));
//   factory->CreateLoaderAndStart(std::move(loader), 0, 0, request, std::move(client), annotation);
//
// Used on the sequence that made it.

#include <cstdint>
#include <utility>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/remote.h"
#include "engine/net/url_loader_factory.h"

namespace net {

class SharedUrlLoaderFactory : public base::RefCounted<SharedUrlLoaderFactory>, public UrlLoaderFactory {
 public:
  explicit SharedUrlLoaderFactory(ipc::PendingRemote<UrlLoaderFactory> factory) : factory_(std::move(factory)) {}
  SharedUrlLoaderFactory(const SharedUrlLoaderFactory&) = delete;
  SharedUrlLoaderFactory& operator=(const SharedUrlLoaderFactory&) = delete;

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t request_id, uint32_t options,
                            const ResourceRequest& request, ipc::PendingRemote<UrlLoaderClient> client,
                            const TrafficAnnotation& traffic_annotation) override {
    factory_->CreateLoaderAndStart(std::move(loader), request_id, options, request, std::move(client),
                                   traffic_annotation);
  }
  void Clone(ipc::PendingReceiver<UrlLoaderFactory> receiver) override { factory_->Clone(std::move(receiver)); }

 private:
  friend class base::RefCounted<SharedUrlLoaderFactory>;
  ~SharedUrlLoaderFactory() override = default;

  ipc::Remote<UrlLoaderFactory> factory_;
};

}  // namespace net
