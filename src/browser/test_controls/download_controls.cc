/*
 * Lets a script list and cancel the downloads of the profile that a page belongs to. Both controls
 * go from the page to its web contents, then to the browser context and that context's download
 * manager, so two pages of one profile see the same items. The ids in the list are what the cancel
 * control expects back. Nothing is cached: each call asks the manager again.
 */
#include "src/browser/test_controls/download_controls.h"

#include <cstdint>

#include "engine/base/values/values.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/web_contents.h"
#include "src/binding/value_converter.h"
#include "src/browser/download/api/download_item.h"
#include "src/browser/page/api/web_page.h"

namespace test_controls {
namespace {

// Either missing link, no page or a page without web contents, gives null, and both callers turn
// that into their own empty answer.
content::DownloadManager* ManagerOfPage(api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  return contents ? content::DownloadManager::GetForBrowserContext(contents->GetBrowserContext()) : nullptr;
}

// The profile's items, oldest first: {id, state, savePackage, targetPath, intermediatePath, receivedBytes,
// totalBytes, interruptReason}.
base::Value DownloadItemsOfPage(api::WebPage* page) {
  base::Value::List list;
  content::DownloadManager* manager = ManagerOfPage(page);
  // A page without a manager looks the same to script as a profile without downloads: an empty
  // list.
  if (!manager) return base::Value(std::move(list));
  for (content::DownloadItem* item : manager->GetAllDownloads()) {
    base::Value::Dict entry;
    // base::Value keeps integers as signed 32-bit, so the unsigned id is stored as a double to
    // keep large ids positive.
    entry.Set("id", static_cast<double>(item->GetId()));
    entry.Set("state", api::DownloadItem::StateText(item->GetState()));
    entry.Set("savePackage", item->IsSavePackageDownload());
    entry.Set("targetPath", item->GetTargetFilePath().value());
    entry.Set("intermediatePath", item->GetFullPath().value());
    // Byte counts can pass the 32-bit limit: 3 GiB is 3221225472, above 2147483647. As doubles
    // they stay exact up to 2^53.
    entry.Set("receivedBytes", static_cast<double>(item->GetReceivedBytes()));
    entry.Set("totalBytes", static_cast<double>(item->GetTotalBytes()));
    entry.Set("interruptReason", static_cast<int>(item->GetLastReason()));
    list.Append(std::move(entry));
  }
  return base::Value(std::move(list));
}

// False when the profile has no such item.
bool CancelDownloadItem(api::WebPage* page, double id) {
  content::DownloadManager* manager = ManagerOfPage(page);
  // Reverses the cast made for the list. The id must lie in the uint32_t range, because converting
  // a double outside it is undefined in C++.
  content::DownloadItem* item = manager ? manager->GetDownload(static_cast<uint32_t>(id)) : nullptr;
  if (!item) return false;
  // The true that follows says the item was found and asked to cancel; it does not say that the
  // item was still in progress.
  item->Cancel(/*user_cancel=*/true);
  return true;
}

}  // namespace

void AddDownloadControls(binding::ModuleExports& members) {
  members.SetMethod("downloadItemsOfPage", &DownloadItemsOfPage).SetMethod("cancelDownloadItem", &CancelDownloadItem);
}

}  // namespace test_controls
