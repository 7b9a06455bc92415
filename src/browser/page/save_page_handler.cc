/*
 * Drives one page save from a single Handle call to one settlement of the promise, after which the
 * handler deletes itself. Handle observes the download manager just long enough to catch the item
 * made for this save; from then on the item's own notifications lead to Settle. While starting_ is
 * set they settle nothing, because Handle judges the result itself once SavePage returns.
 */
#include "src/browser/page/save_page_handler.h"

#include <utility>

#include "engine/base/functional/callback_helpers.h"
#include "engine/content/browser/web_contents.h"

namespace browser {

SavePageHandler::SavePageHandler(content::WebContents* web_contents, binding::Promise<void> promise)
    : web_contents_(web_contents), promise_(std::move(promise)) {}

SavePageHandler::~SavePageHandler() {
  if (item_) item_->RemoveObserver(this);
}

bool SavePageHandler::Handle(const base::FilePath& path, content::SavePageType type) {
  content::DownloadManager* manager =
      content::DownloadManager::GetForBrowserContext(web_contents_->GetBrowserContext());
  const base::FilePath folder = path.RemoveExtension().InsertBeforeExtension("_files");
  // The engine makes the save's item inside this call.
  manager->AddObserver(this);
  starting_ = true;
  web_contents_->SavePage(path, folder, type, base::DoNothing());
  starting_ = false;
  manager->RemoveObserver(this);
  // An item destroyed during the call has set item_ back to null and lands here too.
  if (!item_ || (item_->IsDone() && item_->GetState() != content::DownloadItem::COMPLETE)) {
    promise_.RejectWithErrorMessage(kSavePageNotStartedMessage);
    delete this;
    return false;
  }
  if (item_->IsDone()) {
    Settle(true);
    return true;
  }
  return true;
}

void SavePageHandler::OnDownloadCreated(content::DownloadManager*, content::DownloadItem* item) {
  if (item_ || !item->IsSavePackageDownload()) return;
  item_ = item;
  item_->AddObserver(this);
}

void SavePageHandler::OnDownloadUpdated(content::DownloadItem* item) {
  if (starting_ || !item->IsDone()) return;
  Settle(item->GetState() == content::DownloadItem::COMPLETE);
}

void SavePageHandler::OnDownloadDestroyed(content::DownloadItem* item) {
  item->RemoveObserver(this);
  // Cleared so that the destructor does not call into an item that is going away.
  item_ = nullptr;
  if (!starting_) Settle(false);
}

void SavePageHandler::Settle(bool completed) {
  if (completed) {
    promise_.Resolve();
  } else {
    promise_.RejectWithErrorMessage(kSavePageNotCompletedMessage);
  }
  delete this;
}

}  // namespace browser
