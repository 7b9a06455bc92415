/*
 * Owns a partition's network context and hands out its cookie manager, which is bound lazily
 * through that context.
 */
#include "engine/content/browser/storage_partition.h"

#include <utility>

namespace content {

StoragePartition::StoragePartition(base::FilePath path, net::NetworkContextParams params,
                                   ipc::PendingReceiver<net::TlsSettingsClient> tls_settings_client)
    : path_(std::move(path)),
      network_context_(std::make_unique<net::NetworkContext>(std::move(params), std::move(tls_settings_client))) {}

StoragePartition::~StoragePartition() = default;

net::CookieManager* StoragePartition::GetCookieManagerForBrowserProcess() {
  // True on the first call as well as after a disconnect; the reset drops the dead end, so that
  // the remote can be bound afresh.
  if (!cookie_manager_.is_connected()) {
    cookie_manager_.reset();
    network_context_->GetCookieManager(cookie_manager_.BindNewPipeAndPassReceiver());
  }
  return cookie_manager_.get();
}

}  // namespace content
