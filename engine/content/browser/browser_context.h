#pragma once

// The engine's side of a browsing profile: the storage a group of pages shares, and what the per-context
// services (keyed_service.h) are keyed on. The embedder derives its profile from it, answers where the profile
// keeps its files and whether it lives in memory only, and destroys the context's services first thing in its
// own destructor (DestroyKeyedServices), while the profile is still whole. Records of other components hang on
// it as user data.
//
// UI thread only. Pages made in a context must go before it.

#include "engine/base/files/file_path.h"
#include "engine/base/memory/supports_user_data.h"

namespace content {

class BrowserContext : public base::SupportsUserData {
 public:
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;

  // In memory only: nothing of it is written to disk.
  virtual bool IsOffTheRecord() const = 0;
  // The folder of the profile's files; empty for a profile in memory only.
  virtual base::FilePath GetPath() const = 0;

 protected:
  BrowserContext();
  // Checks that the services are gone.
  ~BrowserContext() override;

  // Shuts down and destroys every keyed service of this context. Later requests make none.
  void DestroyKeyedServices();

 private:
  bool services_destroyed_ = false;
};

}  // namespace content
