#pragma once

// Where a browser context keeps one partition of its storage: the partition's folder and the network context
// through which the partition's pages and the profile's own requests load, with its cookies. A context has one default
// partition, made on its first use (BrowserContext::GetDefaultStoragePartition), with the network context that the
// embedder's parameters describe.
//
// UI thread only.

#include <memory>

#include "engine/base/files/file_path.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/cookies/cookie_manager.h"
#include "engine/net/network_context.h"
#include "engine/net/tls_settings.h"

namespace content {

class StoragePartition {
 public:
  StoragePartition(base::FilePath path, net::NetworkContextParams params,
                   ipc::PendingReceiver<net::TlsSettingsClient> tls_settings_client);
  StoragePartition(const StoragePartition&) = delete;
  StoragePartition& operator=(const StoragePartition&) = delete;
  ~StoragePartition();

  // Empty for a partition in memory.
  const base::FilePath& GetPath() const { return path_; }
  net::NetworkContext* GetNetworkContext() { return network_context_.get(); }
  // The network context's cookie manager for the main process, bound again once its pipe has closed (the
  // network service restarted).
  net::CookieManager* GetCookieManagerForBrowserProcess();

 private:
  const base::FilePath path_;
  const std::unique_ptr<net::NetworkContext> network_context_;
  ipc::Remote<net::CookieManager> cookie_manager_;
};

}  // namespace content
