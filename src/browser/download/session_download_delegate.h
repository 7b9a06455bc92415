#pragma once

// Where a profile's downloads go (the engine's download-manager delegate, one per profile, made by the profile
// on the engine's first request). The order of the decision: a path the engine forces; the save path the main
// script chose on the download's object (api::DownloadItem, usually in the session's `download-requested`);
// otherwise a default path is composed on the thread pool (the generated file name in the folder of the last
// save-dialog choice while that folder exists, else in the profile's download folder, made when missing), and
// unless the script chose a path meanwhile the save dialog asks, prefilled from that path and from the dialog
// options the script set. A cancelled dialog cancels the download (reason 40).
//
// Every target gets an intermediate file beside it (content::DownloadItem::IntermediatePathFor): a file that
// exists at the chosen path is replaced only when the download completes.
//
// Ids come from one counter for the whole process, starting at 1. After Shutdown, pending thread-pool replies
// and later dialog answers are dropped.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/download/download_manager_delegate.h"
#include "engine/net/url.h"
#include "src/binding/call_arguments.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace content {
class DownloadManager;
}

namespace browser {

class SessionDownloadDelegate : public content::DownloadManagerDelegate {
 public:
  // What the default path is composed from, copied off the item.
  struct DefaultTargetSource {
    net::Url url;
    std::string content_disposition;
    std::string suggested_name;
    std::string mime_type;
    base::FilePath last_saved_folder;
    base::FilePath download_folder;
  };

  explicit SessionDownloadDelegate(content::DownloadManager* manager);
  SessionDownloadDelegate(const SessionDownloadDelegate&) = delete;
  SessionDownloadDelegate& operator=(const SessionDownloadDelegate&) = delete;
  ~SessionDownloadDelegate() override;

  // Thread pool: the folder (made when it is the download folder and missing) with the generated name.
  static base::FilePath ComposeDefaultTarget(const DefaultTargetSource& source);
  // The save dialog's filters for a default path with an extension: its type's description, then every file.
  static api::FileFilterList FiltersForExtension(const std::string& extension);

  // content::DownloadManagerDelegate:
  void Shutdown() override;
  void GetNextId(content::DownloadIdCallback callback) override;
  bool DetermineDownloadTarget(content::DownloadItem* item, content::DownloadTargetCallback* callback) override;
  bool ShouldOpenDownload(content::DownloadItem* item, base::OnceCallback<void(bool)> callback) override;

  const base::FilePath& last_saved_folder() const { return last_saved_folder_; }

 private:
  void OnDefaultPathReady(uint32_t id, content::DownloadTargetCallback callback, base::FilePath path);
  void OnSaveDialogClosed(uint32_t id, content::DownloadTargetCallback callback, binding::CallArguments* args);

  base::FilePath last_saved_folder_;
  content::DownloadManager* manager_;
  base::WeakPtrFactory<SessionDownloadDelegate> weak_factory_{this};
};

}  // namespace browser
