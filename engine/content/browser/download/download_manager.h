#pragma once

// A browsing profile's downloads: one manager per browser context (user data, made on first use), owning its
// items (download_item.h).
//
//   auto params = std::make_unique<content::DownloadUrlParameters>(url, process_id, routing_id, annotation);
//   content::DownloadManager::GetForBrowserContext(context)->DownloadUrl(std::move(params));
//
// A download of a URL loads through the profile's URL-loader factory (BrowserContext::GetUrlLoaderFactory),
// following its redirects; when its response starts, the order is: an id from the delegate, the item,
// OnDownloadCreated to the observers (one may cancel and remove the item there), the delegate's target
// decision, the writing, the item's updates. Shutdown interrupts every running item (their files stay), tells
// the observers and the delegate, and then nothing starts and the delegate hears nothing more; the items stay
// until the manager goes with its context. The requests asked for are kept, in order, for the test controls.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/content/browser/download/download_item.h"
#include "engine/content/browser/download/download_url_parameters.h"

namespace net {
class SharedUrlLoaderFactory;
}

namespace content {

class BrowserContext;
class DownloadManagerDelegate;

class DownloadManager : public base::SupportsUserData::Data {
 public:
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnDownloadCreated(DownloadManager* manager, DownloadItem* item) {}
    virtual void ManagerGoingDown(DownloadManager* manager) {}
  };

  static DownloadManager* GetForBrowserContext(BrowserContext* context);

  explicit DownloadManager(BrowserContext* context);
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;
  ~DownloadManager() override;

  BrowserContext* browser_context() const { return context_; }
  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }

  // The context's delegate, asked for on first use; null after Shutdown or SetDelegate(nullptr).
  DownloadManagerDelegate* GetDelegate();
  void SetDelegate(DownloadManagerDelegate* delegate);

  // Dropped once the manager is shut down.
  void DownloadUrl(std::unique_ptr<DownloadUrlParameters> parameters);
  // An item made from saved data (interrupted, as a rule), announced as a new one; its id comes from the
  // delegate at once. Null after Shutdown.
  DownloadItem* CreateDownloadItem(DownloadItem::CreateInfo info);
  // A page save's item (DownloadItem::IsSavePackageDownload), in progress, announced as a new one; its target
  // is decided already. Null after Shutdown.
  DownloadItem* CreateSavePackageItem(const net::Url& url, const base::FilePath& target, int render_process_id,
                                      int render_frame_routing_id);
  DownloadItem* GetDownload(uint32_t id) const;
  // Oldest first.
  std::vector<DownloadItem*> GetAllDownloads() const;
  void Shutdown();
  bool is_shut_down() const { return shut_down_; }

  // The item's (Remove): destroys it.
  void RemoveItem(DownloadItem* item);
  // What the items load through; null when the context has none.
  scoped_refptr<net::SharedUrlLoaderFactory> GetUrlLoaderFactory();

  // The requests asked for, oldest first.
  const std::vector<std::unique_ptr<DownloadUrlParameters>>& requests() const { return requests_; }

 private:
  class PendingStart;

  void NextId(base::OnceCallback<void(uint32_t)> callback);
  void OnResponseStarted(PendingStart* start);
  void OnStartFailed(PendingStart* start);
  void OnIdForStart(PendingStart* start, uint32_t id);
  // Announces a new item and asks for its target unless it has one.
  void Announce(DownloadItem* item, bool determine_target);
  DownloadItem* AddItem(std::unique_ptr<DownloadItem> item);

  BrowserContext* const context_;
  DownloadManagerDelegate* delegate_ = nullptr;
  bool delegate_asked_ = false;
  bool shut_down_ = false;
  uint32_t own_next_id_ = 1;
  std::vector<std::unique_ptr<DownloadUrlParameters>> requests_;
  std::vector<std::unique_ptr<PendingStart>> pending_starts_;
  std::vector<std::unique_ptr<DownloadItem>> items_;
  base::ObserverList<Observer> observers_;
  base::WeakPtrFactory<DownloadManager> weak_factory_{this};
};

}  // namespace content
