#pragma once

// The system's common item dialogs (the shell's FileOpenDialog and FileSaveDialog), simulated: nothing is
// shown; each dialog takes, when it is created, the next answer tests queued (the chosen paths, a cancel, or a
// failure at one step), and every call made on it is recorded with its arguments and the thread that made it.
// A dialog created with no answer queued stops the process: a test that did not expect a dialog fails.
//
//   HRESULT result = S_OK;
//   std::unique_ptr<win::FileDialog> dialog = win::FileDialog::Create(/*save=*/false, &result);
//   if (!dialog) return false;
//   dialog->SetOptions(win::FOS_FILEMUSTEXIST | win::FOS_FORCEFILESYSTEM);
//   if (FAILED(dialog->Show(owner))) return false;   // cancelled: HRESULT_FROM_WIN32(ERROR_CANCELLED)
//   dialog->GetResults(&paths);
//
// Any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/win/win_types.h"

namespace win {

// The dialog's option bits (FOS_*).
inline constexpr uint32_t FOS_OVERWRITEPROMPT = 0x2;
inline constexpr uint32_t FOS_PICKFOLDERS = 0x20;
inline constexpr uint32_t FOS_FORCEFILESYSTEM = 0x40;
inline constexpr uint32_t FOS_ALLOWMULTISELECT = 0x200;
inline constexpr uint32_t FOS_PATHMUSTEXIST = 0x800;
inline constexpr uint32_t FOS_FILEMUSTEXIST = 0x1000;
inline constexpr uint32_t FOS_CREATEPROMPT = 0x2000;
inline constexpr uint32_t FOS_DONTADDTORECENT = 0x2000000;
inline constexpr uint32_t FOS_FORCESHOWHIDDEN = 0x10000000;

// What Show returns when the user cancels: HRESULT_FROM_WIN32(ERROR_CANCELLED).
inline constexpr HRESULT kDialogCancelled = static_cast<HRESULT>(0x800704C7);

// The dialog's steps in the order a caller makes them; a queued answer may fail one of them.
enum class FileDialogStep : int32_t {
  kCreate = 1,
  kSetOptions,
  kSetFileName,
  kSetTitle,
  kSetOkButtonLabel,
  kSetFileTypes,
  kSetFileTypeIndex,
  kSetDefaultExtension,
  kSetFolder,
  kShow,
  kGetResults,
};

struct FileDialogAnswer {
  // The chosen paths; none: the user cancels.
  std::optional<std::vector<base::FilePath>> paths;
  // The step that fails with `failure` (0: none).
  int32_t failing_step = 0;
  HRESULT failure = E_FAIL;
};

struct FileDialogType {
  std::u16string name;
  std::u16string pattern;
};

struct FileDialogCall {
  std::string name;
  std::thread::id thread;
};

// What a dialog was told, as its calls left it.
struct FileDialogRecord {
  bool save = false;
  uint32_t options = 0;
  std::u16string file_name;
  std::u16string title;
  std::u16string ok_label;
  std::vector<FileDialogType> types;
  uint32_t type_index = 0;  // one-based; 0: never set
  std::u16string default_extension;
  base::FilePath folder;
  HWND owner = nullptr;
  std::vector<FileDialogCall> calls;
};

class FileDialog {
 public:
  // CoCreateInstance of the open or save dialog; null, with `*result` set, when the answer fails creation.
  static std::unique_ptr<FileDialog> Create(bool save, HRESULT* result);
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;
  ~FileDialog();

  HRESULT SetOptions(uint32_t options);
  HRESULT SetFileName(const std::u16string& name);
  HRESULT SetTitle(const std::u16string& title);
  HRESULT SetOkButtonLabel(const std::u16string& label);
  HRESULT SetFileTypes(const std::vector<FileDialogType>& types);
  HRESULT SetFileTypeIndex(uint32_t one_based_index);
  HRESULT SetDefaultExtension(const std::u16string& extension);
  // `folder` is a shell item made by CreateItemFromParsingName.
  HRESULT SetFolder(const base::FilePath& folder);
  // Blocks for as long as the user takes (here: not at all).
  HRESULT Show(HWND owner);
  // The chosen items' file-system paths, whole; the save dialog's one item.
  HRESULT GetResults(std::vector<base::FilePath>* paths);
  HRESULT GetResult(base::FilePath* path);

 private:
  FileDialog(FileDialogAnswer answer, std::shared_ptr<FileDialogRecord> record);

  // Records the call; the queued failure when it is this step's.
  HRESULT Step(FileDialogStep step, const char* name);
  // A setter's step: records the call, and the change unless the step fails.
  template <typename Change>
  HRESULT Set(FileDialogStep step, const char* name, Change&& change);

  const FileDialogAnswer answer_;
  const std::shared_ptr<FileDialogRecord> record_;
  bool shown_ = false;
};

// SHCreateItemFromParsingName: the item of an existing path; fails for a missing one.
HRESULT CreateItemFromParsingName(const base::FilePath& path, base::FilePath* item);

// The tests' side: answers to queue, the dialogs shown (in creation order).
class FileDialogQueue {
 public:
  static FileDialogQueue* Get();
  FileDialogQueue(const FileDialogQueue&) = delete;
  FileDialogQueue& operator=(const FileDialogQueue&) = delete;

  void PushAnswer(FileDialogAnswer answer);
  std::vector<FileDialogRecord> shown();
  void Reset();

 private:
  friend class base::NoDestructor<FileDialogQueue>;
  friend class FileDialog;
  FileDialogQueue() = default;
  ~FileDialogQueue() = default;

  // The next answer, and the record of the new dialog; stops the process when none is queued.
  FileDialogAnswer TakeAnswer(bool save, std::shared_ptr<FileDialogRecord>* record);
  // Changes a dialog's record under the lock.
  template <typename Change>
  void Update(FileDialogRecord* record, Change&& change) {
    std::lock_guard<std::mutex> hold(lock_);
    change(*record);
  }

  std::mutex lock_;
  std::vector<FileDialogAnswer> answers_;
  std::vector<std::shared_ptr<FileDialogRecord>> shown_;
};

template <typename Change>
HRESULT FileDialog::Set(FileDialogStep step, const char* name, Change&& change) {
  const HRESULT result = Step(step, name);
  if (SUCCEEDED(result)) FileDialogQueue::Get()->Update(record_.get(), change);
  return result;
}

}  // namespace win
