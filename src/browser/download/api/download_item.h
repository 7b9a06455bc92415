#pragma once

// The script object of one download of a profile (class DownloadItem): the session makes it when the engine
// announces the download and hands it to the main script with its `download-requested` event; from then on it
// reports the download's progress (`changed`) and its end (`finished`, once), exposes the engine item's
// properties and controls, and carries the save path and the save dialog's options the profile's download
// delegate (session_download_delegate.h) consults.
//
//   session.on('download-requested', (event, item, page) => {
//     item.chooseTargetPath('/tmp/out.bin');
//     item.on('finished', (event, state) => ...);
//   });
//
// The object pins its own wrapper while the download runs (until `finished` or the engine item's end), so that
// collection cannot take it while events may come. An object that goes while its engine item exists removes
// that item from the engine. Once the engine item is gone, every member but the five of the save path and the
// dialog options throws the destroyed-download Error.
//
// Main thread only.

#include <v8.h>

#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/download/download_item.h"
#include "engine/gin/handle.h"
#include "engine/gin/wrappable.h"
#include "src/binding/call_arguments.h"
#include "src/browser/dialog/api/dialog_settings.h"

namespace api {

inline constexpr char kDownloadItemClassName[] = "DownloadItem";
inline constexpr char kDownloadDestroyedMessage[] = "The download has been destroyed";
inline constexpr char kDownloadChangedEvent[] = "changed";
inline constexpr char kDownloadFinishedEvent[] = "finished";

class DownloadItem : public gin::Wrappable<DownloadItem>, public content::DownloadItem::Observer {
 public:
  static inline gin::WrapperInfo kWrapperInfo;

  // The state's text for scripts: "progressing", "completed", "cancelled", "interrupted", else "".
  static const char* StateText(content::DownloadItem::DownloadState state);
  // Seconds since the Unix epoch; 0 for the null time, +/- infinity for the largest and smallest times.
  static double ToScriptTime(base::Time time);

  // The object of `item`, or null when it has none (or had one that went).
  static DownloadItem* FindForEngineItem(content::DownloadItem* item);
  // The object of `item` with its wrapper: the one it has, else a new one, pinned. Empty when no wrapper can be
  // made (nothing pinned then).
  static gin::Handle<DownloadItem> WrapEngineItem(v8::Isolate* isolate, content::DownloadItem* item);

  DownloadItem(const DownloadItem&) = delete;
  DownloadItem& operator=(const DownloadItem&) = delete;
  ~DownloadItem() override;

  // The save path and the dialog's options; they keep working after the engine item went.
  base::FilePath ReadTargetPath() const { return save_path_; }
  void AssignTargetPath(base::FilePath path) { save_path_ = std::move(path); }
  DialogSettings ReadDialogOptions() const { return dialog_options_; }
  void AssignDialogOptions(const DialogSettings& settings) { dialog_options_ = settings; }

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kDownloadItemClassName; }

 private:
  DownloadItem(v8::Isolate* isolate, content::DownloadItem* item);

  // content::DownloadItem::Observer:
  void OnDownloadUpdated(content::DownloadItem* item) override;
  void OnDownloadDestroyed(content::DownloadItem* item) override;

  // The engine item, or null after throwing the destroyed-download Error.
  content::DownloadItem* Engine(gin::Arguments* args) const;
  void Emit(const char* event, content::DownloadItem::DownloadState state);

  // Members, in their table order.
  void Suspend(gin::Arguments* args);
  bool IsSuspended(gin::Arguments* args);
  void Proceed(gin::Arguments* args);
  bool IsResumable(gin::Arguments* args);
  void Abort(gin::Arguments* args);
  double TransferRate(gin::Arguments* args);
  double ReceivedBytes(gin::Arguments* args);
  double TotalBytes(gin::Arguments* args);
  int32_t ProgressPercent(gin::Arguments* args);
  std::string ContentType(gin::Arguments* args);
  bool StartedByGesture(gin::Arguments* args);
  std::string TargetName(gin::Arguments* args);
  std::string DispositionHeader(gin::Arguments* args);
  std::string SourceUrl(gin::Arguments* args);
  v8::Local<v8::Value> UrlList(gin::Arguments* args);
  std::string Phase(gin::Arguments* args);
  bool IsFinished(gin::Arguments* args);
  void ChooseTargetPath(gin::Arguments* args);
  std::string ChosenTargetPath();
  void AssignDialogOptionsFromScript(gin::Arguments* args);
  v8::Local<v8::Value> DialogOptionsForScript(gin::Arguments* args);
  std::string LastModifiedText(gin::Arguments* args);
  std::string EntityTag(gin::Arguments* args);
  double StartedAt(gin::Arguments* args);
  double EndedAt(gin::Arguments* args);

  base::FilePath save_path_;
  DialogSettings dialog_options_;
  content::DownloadItem* engine_item_;
  v8::Isolate* isolate_;
  // Set while the download runs.
  v8::Global<v8::Object> pinned_;
  bool finished_emitted_ = false;
  base::WeakPtrFactory<DownloadItem> weak_factory_{this};
};

}  // namespace api
