/*
 * Serves reads from a file at explicit offsets, optionally confined to a byte range, and turns
 * file errors into Result values. SetRange() shifts and bounds what Read() and GetLength() see;
 * without it the range starts at 0 and has no practical end. No read position is kept between
 * calls, as the caller passes the offset each time.
 */
#include "engine/ipc/file_data_source.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "engine/base/task/scoped_blocking_call.h"

namespace ipc {

FileDataSource::FileDataSource(base::File file) : file_(std::move(file)) {}

FileDataSource::~FileDataSource() = default;

void FileDataSource::SetRange(uint64_t start, uint64_t end) {
  start_ = start;
  // A reversed range becomes an empty one: SetRange(100, 40) gives [100, 100), which keeps end_ -
  // start_ from wrapping around.
  end_ = std::max(start, end);
  ranged_ = true;
}

uint64_t FileDataSource::GetLength() const {
  // A range's length is reported as set, without a look at the file, which may be shorter or
  // invalid.
  if (ranged_) return end_ - start_;
  const int64_t length = file_.IsValid() ? file_.GetLength() : -1;
  return length < 0 ? 0 : static_cast<uint64_t>(length);
}

DataSource::ReadResult FileDataSource::Read(uint64_t offset, std::span<uint8_t> buffer) {
  ReadResult result;
  if (!file_.IsValid()) {
    result.result = ResultForFileError(file_.error_details());
    return result;
  }
  // Comparing with the range's length, before adding, keeps start_ + offset from overflowing. In
  // the range [100, 150), offset 60 is refused, while offset 50 passes and ends below as 0 bytes
  // with kOk, the end.
  if (offset > end_ - start_) {
    result.result = Result::kOutOfRange;
    return result;
  }
  const uint64_t position = start_ + offset;
  const uint64_t want64 =
      std::min<uint64_t>({buffer.size(), end_ - position, static_cast<uint64_t>(std::numeric_limits<int>::max())});
  if (want64 == 0) return result;
  if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    result.result = Result::kOutOfRange;
    return result;
  }
  const int want = static_cast<int>(want64);
  base::ScopedBlockingCall blocking(base::BlockingType::MAY_BLOCK);
  errno = 0;
  const int got = file_.Read(static_cast<int64_t>(position), reinterpret_cast<char*>(buffer.data()), want);
  if (got < 0) {
    result.result = ResultForFileError(base::File::OSErrorToFileError(errno));
    return result;
  }
  result.bytes_read = static_cast<size_t>(got);
  // Bytes and an error can come together. With the range [100, 150) on a 120-byte file, a 64-byte
  // buffer at offset 0 wants 50 and gets 20: bytes_read is 20 and the result kOutOfRange. Without
  // a range a short read is simply kOk.
  if (ranged_ && got < want) result.result = Result::kOutOfRange;
  return result;
}

Result FileDataSource::ResultForFileError(base::File::Error error) {
  switch (error) {
    case base::File::FILE_ERROR_NOT_FOUND:
      return Result::kNotFound;
    case base::File::FILE_ERROR_ACCESS_DENIED:
      return Result::kPermissionDenied;
    case base::File::FILE_ERROR_NO_MEMORY:
    case base::File::FILE_ERROR_TOO_MANY_OPENED:
      return Result::kResourceExhausted;
    case base::File::FILE_ERROR_IN_USE:
      return Result::kAborted;
    default:
      return Result::kUnknown;
  }
}

}  // namespace ipc
