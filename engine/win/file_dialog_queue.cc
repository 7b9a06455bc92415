#include "engine/win/file_dialog_queue.h"

#include <utility>

#include "engine/base/logging.h"

namespace win {

// static
FileDialogQueue* FileDialogQueue::Get() {
  static base::NoDestructor<FileDialogQueue> queue;
  return queue.get();
}

void FileDialogQueue::PushAnswer(std::optional<std::vector<base::FilePath>> paths) {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.push_back(std::move(paths));
}

std::optional<std::vector<base::FilePath>> FileDialogQueue::Show(FileDialogRecord record) {
  std::lock_guard<std::mutex> hold(lock_);
  CHECK(!answers_.empty()) << "a file dialog (" << record.title << ") with no answer queued";
  shown_.push_back(std::move(record));
  std::optional<std::vector<base::FilePath>> answer = std::move(answers_.front());
  answers_.erase(answers_.begin());
  return answer;
}

std::vector<FileDialogRecord> FileDialogQueue::shown() {
  std::lock_guard<std::mutex> hold(lock_);
  return shown_;
}

void FileDialogQueue::Reset() {
  std::lock_guard<std::mutex> hold(lock_);
  answers_.clear();
  shown_.clear();
}

}  // namespace win
