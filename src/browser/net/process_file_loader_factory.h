#pragma once

// A "file" URL-loader factory bound to one renderer process: a request the engine's child-process security
// policy lets that process make is served by the engine's file loader; any other completes at once with
// net::ERR_ACCESS_DENIED (-10), its loader dropped. The factory keeps only the process id and lives while a
// pipe to it does.

#include "engine/ipc/pending_remote.h"
#include "engine/net/self_owned_url_loader_factory.h"

namespace browser {

class ProcessFileLoaderFactory : public net::SelfOwnedUrlLoaderFactory {
 public:
  static ipc::PendingRemote<net::UrlLoaderFactory> Create(int process_id);

  ProcessFileLoaderFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver, int process_id);

  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id, uint32_t options,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation& traffic_annotation) override;

 private:
  const int process_id_;
};

}  // namespace browser
