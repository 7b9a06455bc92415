#pragma once

// One download of a profile: where its bytes come from, where they go, how far it got and how it ended. The
// profile's DownloadManager makes and owns every item; scripts' objects and the page-saving machinery watch
// them as observers.
//
// The bytes go to an intermediate file beside the target (IntermediatePathFor: "<target>.partial"), which is
// renamed over the target only once the last byte is flushed: a target that exists already is replaced only
// then. Cancelling deletes the intermediate file; an interruption and the profile's shutdown keep it, and a
// resume asks the server for the rest (Range: bytes=<bytes on disk>- with If-Range: the strong ETag, else the
// Last-Modified date). A 206 whose Content-Range starts there is appended; anything else (a 200, a 206 that
// starts elsewhere or carries another ETag, a weak ETag, no validator) starts over from byte 0, so that a file
// never mixes two versions. A body shorter than announced interrupts.
//
// States: IN_PROGRESS (also while paused), COMPLETE, CANCELLED, INTERRUPTED. IsDone: complete, cancelled, or
// interrupted and not resumable. Observers hear every state change, the start of the transfer and progress at
// most every 100 ms (kProgressInterval), then the item's destruction.
//
// UI thread only; the file is written on a thread-pool sequence of the item's own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/checked_observer.h"
#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/browser/download/download_interrupt_reason.h"
#include "engine/content/browser/download/download_job.h"
#include "engine/net/url.h"

namespace net {
class SharedUrlLoaderFactory;
}

namespace content {

class DownloadFile;
class DownloadManager;
class WebContents;
class WebContentsImpl;

class DownloadItem : public base::SupportsUserData, private DownloadJob::Client {
 public:
  enum DownloadState { IN_PROGRESS = 0, COMPLETE = 1, CANCELLED = 2, INTERRUPTED = 3 };
  enum TargetDisposition { TARGET_DISPOSITION_OVERWRITE = 0, TARGET_DISPOSITION_PROMPT = 1 };

  static constexpr char kIntermediateSuffix[] = ".partial";
  static constexpr base::TimeDelta kProgressInterval = base::TimeDelta::FromMilliseconds(100);

  class Observer : public base::CheckedObserver {
   public:
    virtual void OnDownloadUpdated(DownloadItem* item) {}
    virtual void OnDownloadDestroyed(DownloadItem* item) {}
  };

  // Where the bytes go, as the manager's delegate decides it. An empty target ends the item: cancelled for
  // kUserCanceled (or no reason), else interrupted with the reason.
  struct TargetInfo {
    base::FilePath target_path;
    base::FilePath intermediate_path;
    TargetDisposition disposition = TARGET_DISPOSITION_OVERWRITE;
    int danger_type = 0;
    DownloadInterruptReason interrupt_reason = DownloadInterruptReason::kNone;
  };

  // What an item starts from: a response's head, or a download recreated from saved data.
  struct CreateInfo {
    CreateInfo();
    CreateInfo(const CreateInfo&);
    CreateInfo& operator=(const CreateInfo&);
    ~CreateInfo();

    std::string guid;
    std::vector<net::Url> url_chain;
    std::string content_disposition;
    std::string suggested_name;
    std::string mime_type;
    std::string original_mime_type;
    base::FilePath forced_file_path;
    base::FilePath target_path;
    base::FilePath intermediate_path;
    std::string etag;
    std::string last_modified;
    int64_t received_bytes = 0;
    int64_t total_bytes = 0;
    base::Time start_time;
    base::Time end_time;
    DownloadState state = IN_PROGRESS;
    DownloadInterruptReason interrupt_reason = DownloadInterruptReason::kNone;
    bool has_user_gesture = false;
    bool is_save_package = false;
    int render_process_id = 0;
    int render_frame_routing_id = 0;
    int32_t traffic_annotation_id = 0;
    std::vector<std::pair<std::string, std::string>> request_headers;
  };

  static base::FilePath IntermediatePathFor(const base::FilePath& target);

  // The manager's; `job` is the transfer whose response head made the item (null for a recreated item).
  DownloadItem(DownloadManager* manager, uint32_t id, CreateInfo info, std::unique_ptr<DownloadJob> job);
  DownloadItem(const DownloadItem&) = delete;
  DownloadItem& operator=(const DownloadItem&) = delete;
  ~DownloadItem() override;

  void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }

  // Controls. Pausing ends the transfer and keeps the file; Resume goes on where the file ends.
  void Pause();
  void Resume(bool user_resume);
  void Cancel(bool user_cancel);
  // Cancels a running transfer, then the manager destroys the item (observers hear it).
  void Remove();

  uint32_t GetId() const { return id_; }
  const std::string& GetGuid() const { return info_.guid; }
  // The chain's last URL.
  const net::Url& GetUrl() const;
  const std::vector<net::Url>& GetUrlChain() const { return info_.url_chain; }
  const std::string& GetContentDisposition() const { return info_.content_disposition; }
  const std::string& GetSuggestedFilename() const { return info_.suggested_name; }
  const std::string& GetMimeType() const { return info_.mime_type; }
  const base::FilePath& GetForcedFilePath() const { return info_.forced_file_path; }
  const base::FilePath& GetTargetFilePath() const { return info_.target_path; }
  // The intermediate file while one is written.
  const base::FilePath& GetFullPath() const { return info_.intermediate_path; }
  DownloadState GetState() const { return info_.state; }
  DownloadInterruptReason GetLastReason() const { return info_.interrupt_reason; }
  bool IsDone() const;
  bool IsPaused() const { return paused_; }
  bool CanResume() const;
  int64_t CurrentSpeed() const;
  int64_t GetReceivedBytes() const { return info_.received_bytes; }
  // 0 while unknown.
  int64_t GetTotalBytes() const { return info_.total_bytes; }
  // -1 while the total is unknown.
  int PercentComplete() const;
  bool HasUserGesture() const { return info_.has_user_gesture; }
  const std::string& GetLastModifiedTime() const { return info_.last_modified; }
  const std::string& GetETag() const { return info_.etag; }
  base::Time GetStartTime() const { return info_.start_time; }
  base::Time GetEndTime() const { return info_.end_time; }
  int GetDangerType() const { return danger_type_; }
  TargetDisposition GetTargetDisposition() const { return disposition_; }
  bool IsSavePackageDownload() const { return info_.is_save_package; }
  // The page that started it; null when none or gone.
  WebContents* GetWebContents() const;

  // The manager's: the delegate's answer for where the bytes go.
  void OnTargetDetermined(TargetInfo target);
  // The manager's at its shutdown: a running transfer stops, its file kept.
  void InterruptForShutdown();
  // The page-saving machinery's: the save's files are written (true) or failed (false), and what stops a save.
  void CompleteSavePackage(bool succeeded, int64_t bytes);
  void SetSavePackageCanceller(base::OnceClosure cancel) { save_package_cancel_ = std::move(cancel); }

 private:
  // DownloadJob::Client:
  void OnJobRedirect(const net::Url& url) override;
  void OnJobResponse(const net::UrlResponseHead& head) override;
  void OnJobData(std::string bytes) override;
  void OnJobComplete(int net_error) override;

  // Takes the response's validators, type and length; false when the job was replaced or the item ended.
  bool AcceptResponse(const net::UrlResponseHead& head);
  void OpenFileAndRead(bool append);
  void OnFileOpened(DownloadInterruptReason result);
  void OnFileWritten(DownloadInterruptReason result);
  void OnFileFinished(DownloadInterruptReason result);
  void StartTransfer(int64_t offset);
  void OnResumeFileSize(int64_t size);
  void Interrupt(DownloadInterruptReason reason);
  // Stops the transfer and lets the file go (deleting it when asked).
  void ReleaseFile(bool delete_file);
  void NotifyUpdated();
  void MaybeNotifyProgress();

  DownloadManager* const manager_;
  const uint32_t id_;
  CreateInfo info_;
  int danger_type_ = 0;
  TargetDisposition disposition_ = TARGET_DISPOSITION_OVERWRITE;
  bool paused_ = false;
  bool target_determined_ = false;
  // The transfer's first byte in the file: what the last request's Range asked for.
  int64_t offset_ = 0;
  base::TimeTicks transfer_start_;
  int64_t transfer_start_bytes_ = 0;
  base::TimeTicks last_progress_;
  std::unique_ptr<DownloadJob> job_;
  bool job_complete_ = false;
  scoped_refptr<DownloadFile> file_;
  const scoped_refptr<base::SequencedTaskRunner> file_runner_;
  base::WeakPtr<WebContentsImpl> web_contents_;
  base::OnceClosure save_package_cancel_;
  base::ObserverList<Observer> observers_;
  // Replies of the file sequence for an earlier file do not count once the file is replaced.
  base::WeakPtrFactory<DownloadItem> file_weak_factory_{this};
  base::WeakPtrFactory<DownloadItem> weak_factory_{this};
};

}  // namespace content
