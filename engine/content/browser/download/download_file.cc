/*
 * Blocking file work for one download, written under a temporary path and moved to the target only
 * at the end. The first failure is kept in a member that Open, Write and Finish share, so a caller
 * may post several calls in a row and still learn the original reason from the later ones. Open
 * has to come before Write and Finish.
 */
#include "engine/content/browser/download/download_file.h"

#include "engine/base/files/file_util.h"

namespace content {
namespace {

DownloadInterruptReason ReasonForFileError(base::File::Error error) {
  switch (error) {
    case base::File::FILE_ERROR_ACCESS_DENIED:
      return DownloadInterruptReason::kFileAccessDenied;
    case base::File::FILE_ERROR_NO_SPACE:
      return DownloadInterruptReason::kFileNoSpace;
    default:
      return DownloadInterruptReason::kFileFailed;
  }
}

}  // namespace

// static
int64_t DownloadFile::SizeOf(const base::FilePath& path) {
  int64_t size = 0;
  // An empty path counts as no file, which keeps it apart from an existing file of size 0.
  if (path.empty() || !base::GetFileSize(path, &size)) return -1;
  return size;
}

// static
void DownloadFile::Delete(const base::FilePath& path) {
  if (!path.empty()) base::DeleteFile(path);
}

DownloadInterruptReason DownloadFile::Open(bool append) {
  file_.Initialize(path_, append ? (base::File::FLAG_OPEN_ALWAYS | base::File::FLAG_APPEND)
                                 : (base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE));
  // A failed open is remembered, so a Write or Finish already queued behind it returns the same
  // reason.
  if (!file_.IsValid()) error_ = ReasonForFileError(file_.error_details());
  return error_;
}

DownloadInterruptReason DownloadFile::Write(const std::string& bytes) {
  if (error_ != DownloadInterruptReason::kNone || !file_.IsValid()) return error_;
  size_t done = 0;
  // One call may write only part: of 1000 bytes, 600 may go first, and the next turn starts at
  // byte 600 with 400 left.
  while (done < bytes.size()) {
    const int wrote = file_.WriteAtCurrentPos(bytes.data() + done, static_cast<int>(bytes.size() - done));
    if (wrote <= 0) {
      error_ = ReasonForFileError(base::File::OSErrorToFileError(errno));
      return error_;
    }
    done += static_cast<size_t>(wrote);
  }
  return error_;
}

DownloadInterruptReason DownloadFile::Finish(const base::FilePath& target) {
  if (error_ != DownloadInterruptReason::kNone) return error_;
  if (!file_.IsValid()) return DownloadInterruptReason::kFileFailed;
  // A failed flush still closes the file but skips the move, so the target is left as it was.
  if (!file_.Flush()) error_ = DownloadInterruptReason::kFileFailed;
  file_.Close();
  if (error_ == DownloadInterruptReason::kNone && !base::Move(path_, target)) {
    error_ = DownloadInterruptReason::kFileFailed;
  }
  return error_;
}

void DownloadFile::Close(bool delete_file) {
  file_.Close();
  if (delete_file) base::DeleteFile(path_);
}

}  // namespace content
