#pragma once

// The file a download writes: opened (new, or appended to), written piece by piece, and at the end flushed,
// closed and renamed over the target. Every call blocks and runs on the item's file sequence; the object goes
// with the last reference, closing the file.

#include <cstdint>
#include <string>

#include "engine/base/files/file.h"
#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/content/browser/download/download_interrupt_reason.h"

namespace content {

class DownloadFile : public base::RefCountedThreadSafe<DownloadFile> {
 public:
  explicit DownloadFile(base::FilePath path) : path_(std::move(path)) {}
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // The size of the file at `path`, -1 when there is none.
  static int64_t SizeOf(const base::FilePath& path);
  static void Delete(const base::FilePath& path);

  // Appends to what the file holds, or starts it empty.
  DownloadInterruptReason Open(bool append);
  DownloadInterruptReason Write(const std::string& bytes);
  // Flushes and closes the file, then moves it over `target`.
  DownloadInterruptReason Finish(const base::FilePath& target);
  // Closes the file, deleting it when asked.
  void Close(bool delete_file);

 private:
  friend class base::RefCountedThreadSafe<DownloadFile>;
  ~DownloadFile() = default;

  const base::FilePath path_;
  base::File file_;
  // The first failure; later writes do nothing.
  DownloadInterruptReason error_ = DownloadInterruptReason::kNone;
};

}  // namespace content
