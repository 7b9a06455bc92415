#pragma once

// A URL-loader factory that serves file URLs with archive support (see archive_url_loader.h). It owns itself
// and lives as long as a receiver of it (the first, or a clone) is bound.
//
//   ipc::Remote<net::UrlLoaderFactory> factory(archive::ArchiveUrlLoaderFactory::Create());

#include <cstdint>

#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/url_loader_factory.h"

namespace archive {

class ArchiveUrlLoaderFactory : public net::UrlLoaderFactory {
 public:
  // The factory runs on the calling sequence, which needs a task runner.
  static ipc::PendingRemote<net::UrlLoaderFactory> Create();

  // Each request gets a new, empty response-header set.
  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id, uint32_t options,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation& traffic_annotation) override;
  void Clone(ipc::PendingReceiver<net::UrlLoaderFactory> receiver) override;

 private:
  explicit ArchiveUrlLoaderFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver);
  ~ArchiveUrlLoaderFactory() override;

  void OnReceiverGone();

  ipc::ReceiverSet<net::UrlLoaderFactory> receivers_;
};

}  // namespace archive
