#pragma once

// The engine's side of a browsing profile: the storage a group of pages shares. The embedder derives its
// profile from it and answers where the profile keeps its files and whether it lives in memory only. Records
// of other components hang on it as user data.
//
// UI thread only. Pages made in a context must go before it.

#include "engine/base/files/file_path.h"
#include "engine/base/memory/supports_user_data.h"

namespace content {

class BrowserContext : public base::SupportsUserData {
 public:
  BrowserContext();
  ~BrowserContext() override;

  // In memory only: nothing of it is written to disk.
  virtual bool IsOffTheRecord() const = 0;
  // The folder of the profile's files; empty for a profile in memory only.
  virtual base::FilePath GetPath() const = 0;
};

}  // namespace content
