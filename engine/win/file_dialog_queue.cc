/*
 * Plays file dialogs from scripted answers and records what callers do. Create takes the oldest
 * queued answer and a fresh record, which the dialog and the queue share. Calls on a dialog go
 * through Step, which logs them and returns the scripted failure when its step comes; setters
 * store their argument only on success. Show must succeed before results can be fetched. Records
 * are changed and copied under the queue's lock.
 */
#include "engine/win/file_dialog_queue.h"

#include <utility>

#include "engine/base/files/file_util.h"
#include "engine/base/logging.h"

namespace win {

// static
std::unique_ptr<FileDialog> FileDialog::Create(bool save, HRESULT* result) {
  std::shared_ptr<FileDialogRecord> record;
  FileDialogAnswer answer = FileDialogQueue::Get()->TakeAnswer(save, &record);
  // Built before the creation step runs, so a scripted creation failure is recorded too and still
  // uses up its answer.
  std::unique_ptr<FileDialog> dialog(new FileDialog(std::move(answer), std::move(record)));
  *result = dialog->Step(FileDialogStep::kCreate, "CoCreateInstance");
  if (FAILED(*result)) return nullptr;
  return dialog;
}

FileDialog::FileDialog(FileDialogAnswer answer, std::shared_ptr<FileDialogRecord> record)
    : answer_(std::move(answer)), record_(std::move(record)) {}

FileDialog::~FileDialog() = default;

HRESULT FileDialog::Step(FileDialogStep step, const char* name) {
  // Update holds the queue's lock while it runs the change; the lock is not recursive, so a change
  // must not call back into the queue.
  FileDialogQueue::Get()->Update(record_.get(), [&](FileDialogRecord& record) {
    record.calls.push_back({name, std::this_thread::get_id()});
  });
  // Steps are numbered from 1, so a failing_step of 0 matches none; 4 makes SetTitle return
  // `failure`.
  return answer_.failing_step == static_cast<int32_t>(step) ? answer_.failure : S_OK;
}

HRESULT FileDialog::SetOptions(uint32_t options) {
  return Set(FileDialogStep::kSetOptions, "SetOptions", [&](FileDialogRecord& record) { record.options = options; });
}

HRESULT FileDialog::SetFileName(const std::u16string& name) {
  return Set(FileDialogStep::kSetFileName, "SetFileName", [&](FileDialogRecord& record) { record.file_name = name; });
}

HRESULT FileDialog::SetTitle(const std::u16string& title) {
  return Set(FileDialogStep::kSetTitle, "SetTitle", [&](FileDialogRecord& record) { record.title = title; });
}

HRESULT FileDialog::SetOkButtonLabel(const std::u16string& label) {
  return Set(FileDialogStep::kSetOkButtonLabel, "SetOkButtonLabel",
             [&](FileDialogRecord& record) { record.ok_label = label; });
}

HRESULT FileDialog::SetFileTypes(const std::vector<FileDialogType>& types) {
  return Set(FileDialogStep::kSetFileTypes, "SetFileTypes", [&](FileDialogRecord& record) { record.types = types; });
}

HRESULT FileDialog::SetFileTypeIndex(uint32_t one_based_index) {
  return Set(FileDialogStep::kSetFileTypeIndex, "SetFileTypeIndex",
             [&](FileDialogRecord& record) { record.type_index = one_based_index; });
}

HRESULT FileDialog::SetDefaultExtension(const std::u16string& extension) {
  return Set(FileDialogStep::kSetDefaultExtension, "SetDefaultExtension",
             [&](FileDialogRecord& record) { record.default_extension = extension; });
}

HRESULT FileDialog::SetFolder(const base::FilePath& folder) {
  return Set(FileDialogStep::kSetFolder, "SetFolder", [&](FileDialogRecord& record) { record.folder = folder; });
}

HRESULT FileDialog::Show(HWND owner) {
  HRESULT result = Step(FileDialogStep::kShow, "Show");
  // Stored before the result is looked at, so the owner is recorded even when Show fails or is
  // cancelled.
  FileDialogQueue::Get()->Update(record_.get(), [&](FileDialogRecord& r) { r.owner = owner; });
  if (FAILED(result)) return result;
  // A cancel leaves shown_ false, so fetching results afterwards gives E_FAIL.
  if (!answer_.paths) return kDialogCancelled;
  shown_ = true;
  return S_OK;
}

HRESULT FileDialog::GetResults(std::vector<base::FilePath>* paths) {
  HRESULT result = Step(FileDialogStep::kGetResults, "GetResults");
  if (FAILED(result)) return result;
  // shown_ is set only when the answer has paths, so reading the optional below is valid.
  if (!shown_) return E_FAIL;
  *paths = *answer_.paths;
  return S_OK;
}

HRESULT FileDialog::GetResult(base::FilePath* path) {
  // Shares its step with GetResults, so an answer failing that step fails both, though the call is
  // logged under its own name.
  HRESULT result = Step(FileDialogStep::kGetResults, "GetResult");
  if (FAILED(result)) return result;
  // An empty list of paths passes Show and GetResults but has no first item to give.
  if (!shown_ || answer_.paths->empty()) return E_FAIL;
  *path = answer_.paths->front();
  return S_OK;
}

HRESULT CreateItemFromParsingName(const base::FilePath& path, base::FilePath* item) {
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
  constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002);
  if (!base::PathExists(path)) return kNotFound;
  *item = path;
  return S_OK;
}

// static
FileDialogQueue* FileDialogQueue::Get() {
  static base::NoDestructor<FileDialogQueue> queue;
  return queue.get();
}

void FileDialogQueue::PushAnswer(FileDialogAnswer answer) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.push_back(std::move(answer));
}

FileDialogAnswer FileDialogQueue::TakeAnswer(bool save, std::shared_ptr<FileDialogRecord>* record) {
  std::lock_guard<std::mutex> hold(lock_);
  CHECK(!answers_.empty()) << "a file dialog with no answer queued";
  FileDialogAnswer answer = std::move(answers_.front());
  answers_.erase(answers_.begin());
  *record = std::make_shared<FileDialogRecord>();
  (*record)->save = save;
  shown_.push_back(*record);
  return answer;
}

std::vector<FileDialogRecord> FileDialogQueue::shown() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<FileDialogRecord> records;
  // Copies the records themselves, so later calls on a dialog do not change what the caller holds.
  for (const std::shared_ptr<FileDialogRecord>& record : shown_) records.push_back(*record);
  return records;
}

void FileDialogQueue::Reset() {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.clear();
  // A dialog still alive keeps its record through its own share, but shown() no longer lists it.
  shown_.clear();
}

}  // namespace win
