/*
 * Makes a profile's storage partition lazily and supplies the defaults an embedder may override.
 * The first request asks CreateNetworkContextParams for a description and builds the partition
 * from it, and later requests return the same one. After ShutdownStoragePartitions the answer
 * stays null.
 */
#include "engine/content/browser/browser_context.h"

#include "engine/net/shared_url_loader_factory.h"

namespace content {

BrowserContext::BrowserContext() = default;

StoragePartition* BrowserContext::GetDefaultStoragePartition() {
  // A null pointer alone cannot tell "not made yet" from "shut down"; the flag does.
  if (!default_partition_ && !partitions_shut_down_) {
    ipc::PendingReceiver<net::TlsSettingsClient> tls_settings_client;
    net::NetworkContextParams params = CreateNetworkContextParams(&tls_settings_client);
    default_partition_ =
        std::make_unique<StoragePartition>(GetPath(), std::move(params), std::move(tls_settings_client));
  }
  return default_partition_.get();
}

scoped_refptr<net::SharedUrlLoaderFactory> BrowserContext::GetUrlLoaderFactory() { return nullptr; }

DownloadManagerDelegate* BrowserContext::GetDownloadManagerDelegate() { return nullptr; }

net::NetworkContextParams BrowserContext::CreateNetworkContextParams(
    ipc::PendingReceiver<net::TlsSettingsClient>* /*tls_settings_client*/) {
  net::NetworkContextParams params;
  params.data_path = GetPath();
  params.in_memory = IsOffTheRecord();
  return params;
}

void BrowserContext::ShutdownStoragePartitions() {
  // Set before the reset, so a request arriving while the partition is being destroyed cannot make
  // another.
  partitions_shut_down_ = true;
  default_partition_.reset();
}
// The destructor and DestroyKeyedServices are browser_context_keyed_service_factory.cc's: they walk its
// factories.

}  // namespace content
