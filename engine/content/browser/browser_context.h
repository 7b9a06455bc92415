#pragma once

// The engine's side of a browsing profile: the storage a group of pages shares, and what the per-context
// services (keyed_service.h) are keyed on. The embedder derives its profile from it, answers where the profile
// keeps its files and whether it lives in memory only, and destroys the context's services first thing in its
// own destructor (DestroyKeyedServices), while the profile is still whole. Records of other components hang on
// it as user data.
//
// UI thread only. Pages made in a context must go before it.

#include <memory>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/content/browser/storage_partition.h"

namespace net {
class SharedUrlLoaderFactory;
}

namespace content {

class FileSystemAccessPermissionContext;
class PermissionControllerDelegate;
class DownloadManagerDelegate;

class BrowserContext : public base::SupportsUserData {
 public:
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;

  // In memory only: nothing of it is written to disk.
  virtual bool IsOffTheRecord() const = 0;
  // The folder of the profile's files; empty for a profile in memory only.
  virtual base::FilePath GetPath() const = 0;

  // The context's storage partition, made on first use with the network context the embedder describes
  // (CreateNetworkContextParams); none once the partitions were shut down.
  StoragePartition* GetDefaultStoragePartition();

  // Who answers the permission requests and queries of the context's documents; null: every request is
  // refused.
  virtual PermissionControllerDelegate* GetPermissionControllerDelegate() { return nullptr; }
  // Who grants the context's documents their files and folders; null: pages get no file-system pickers.
  virtual FileSystemAccessPermissionContext* GetFileSystemAccessPermissionContext() { return nullptr; }
  // What the context's downloads load through, and who decides about them; none by default.
  virtual scoped_refptr<net::SharedUrlLoaderFactory> GetUrlLoaderFactory();
  virtual DownloadManagerDelegate* GetDownloadManagerDelegate();

 protected:
  BrowserContext();
  // Checks that the services are gone.
  ~BrowserContext() override;

  // Shuts down and destroys every keyed service of this context. Later requests make none.
  void DestroyKeyedServices();
  // Destroys the storage partition and with it its network context; later requests make none.
  void ShutdownStoragePartitions();

  // What the default partition's network context is made with, and its end of the settings the embedder
  // pushes later (left unbound when there are none). By default: the service's defaults, in memory for a
  // context in memory.
  virtual net::NetworkContextParams CreateNetworkContextParams(
      ipc::PendingReceiver<net::TlsSettingsClient>* tls_settings_client);

 private:
  bool services_destroyed_ = false;
  bool partitions_shut_down_ = false;
  std::unique_ptr<StoragePartition> default_partition_;
};

}  // namespace content
