#pragma once

// What the embedder decides about a profile's downloads: their ids, where each one goes, whether one may be
// opened. The manager calls it on the UI thread until its Shutdown; a delegate that goes first says so
// (DownloadManager::SetDelegate(nullptr)).

#include <cstdint>

#include "engine/base/functional/callback.h"
#include "engine/content/browser/download/download_item.h"

namespace content {

using DownloadIdCallback = base::OnceCallback<void(uint32_t id)>;
using DownloadTargetCallback = base::OnceCallback<void(DownloadItem::TargetInfo target)>;

// No download has this id: the first one handed out is one above it.
inline constexpr uint32_t kInvalidDownloadId = 0;

class DownloadManagerDelegate {
 public:
  virtual ~DownloadManagerDelegate() = default;

  // The manager goes down: no call comes after this one.
  virtual void Shutdown() {}
  virtual void GetNextId(DownloadIdCallback callback) = 0;
  // True when the delegate runs `callback` (now or later); false leaves the decision to the manager.
  virtual bool DetermineDownloadTarget(DownloadItem* item, DownloadTargetCallback* callback) = 0;
  // True when the download may be opened at once; false when the delegate runs `callback` later.
  virtual bool ShouldOpenDownload(DownloadItem* item, base::OnceCallback<void(bool)> callback) { return true; }
};

}  // namespace content
