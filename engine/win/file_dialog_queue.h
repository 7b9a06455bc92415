#pragma once

// The file dialogs of the simulated system show nothing: each takes the next answer that tests queued (the
// chosen paths, or a cancel) and is recorded. A dialog without a queued answer stops the process: a test that
// did not expect a dialog fails. Any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/no_destructor.h"

namespace win {

struct FileDialogRecord {
  bool save = false;
  std::string title;
  base::FilePath default_path;
  int32_t properties = 0;
};

class FileDialogQueue {
 public:
  static FileDialogQueue* Get();

  FileDialogQueue(const FileDialogQueue&) = delete;
  FileDialogQueue& operator=(const FileDialogQueue&) = delete;

  // nullopt: the user cancels.
  void PushAnswer(std::optional<std::vector<base::FilePath>> paths);
  // The answer of the dialog `record` describes, shown now.
  std::optional<std::vector<base::FilePath>> Show(FileDialogRecord record);
  std::vector<FileDialogRecord> shown();
  void Reset();

 private:
  friend class base::NoDestructor<FileDialogQueue>;

  FileDialogQueue() = default;
  ~FileDialogQueue() = default;

  std::mutex lock_;
  std::vector<std::optional<std::vector<base::FilePath>>> answers_;
  std::vector<FileDialogRecord> shown_;
};

}  // namespace win
