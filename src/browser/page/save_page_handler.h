#pragma once

// Saves a page for a script and settles the script's promise when the save ends. The save is one of the
// profile's downloads (a save-package item, announced to no script): the handler watches that item and
// resolves once it completed, or rejects when the save could not start or ended otherwise (cancelled,
// failed). It owns itself until then.
//
//   (new browser::SavePageHandler(contents, std::move(promise)))->Handle(path, type);
//
// UI thread only.

#include "engine/base/files/file_path.h"
#include "engine/content/browser/download/download_item.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/save_page_type.h"
#include "src/binding/promise.h"

namespace content {
class WebContents;
}

namespace browser {

inline constexpr char kSavePageNotStartedMessage[] = "The page could not be saved";
inline constexpr char kSavePageNotCompletedMessage[] = "The page's save did not complete";

class SavePageHandler : public content::DownloadManager::Observer, public content::DownloadItem::Observer {
 public:
  SavePageHandler(content::WebContents* web_contents, binding::Promise<void> promise);
  SavePageHandler(const SavePageHandler&) = delete;
  SavePageHandler& operator=(const SavePageHandler&) = delete;

  // Starts the save; false when it could not start (the handler is gone then). Complete HTML puts the other
  // frames' documents and the files into "<path without its extension>_files" beside the file.
  bool Handle(const base::FilePath& path, content::SavePageType type);

 private:
  ~SavePageHandler() override;

  // content::DownloadManager::Observer:
  void OnDownloadCreated(content::DownloadManager* manager, content::DownloadItem* item) override;
  // content::DownloadItem::Observer:
  void OnDownloadUpdated(content::DownloadItem* item) override;
  void OnDownloadDestroyed(content::DownloadItem* item) override;

  void Settle(bool completed);

  content::WebContents* const web_contents_;
  binding::Promise<void> promise_;
  content::DownloadItem* item_ = nullptr;
  bool starting_ = false;
};

}  // namespace browser
