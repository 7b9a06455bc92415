#pragma once

// A file, or a byte range of it, as a data source.
//
//   ipc::FileDataSource source(std::move(file));
//   source.SetRange(start, end);             // offsets of Read() count from `start` from now on
//   source.Read(0, buffer);                  // reads file bytes [start, start + buffer.size()) within the range

#include <cstdint>
#include <limits>

#include "engine/base/files/file.h"
#include "engine/ipc/data_source.h"

namespace ipc {

class FileDataSource : public DataSource {
 public:
  // An invalid `file` makes every read fail with the kind of its open error.
  explicit FileDataSource(base::File file);
  ~FileDataSource() override;

  // Limits the source to the file positions [start, end).
  void SetRange(uint64_t start, uint64_t end);

  // The range's length; without a range, the file's length.
  uint64_t GetLength() const override;
  // Within a range, a file that ends before the range does is kOutOfRange: the bytes promised are not there.
  ReadResult Read(uint64_t offset, std::span<uint8_t> buffer) override;

  // The reading kind of failure for a file error.
  static Result ResultForFileError(base::File::Error error);

 private:
  base::File file_;
  uint64_t start_ = 0;
  uint64_t end_ = std::numeric_limits<uint64_t>::max();
  bool ranged_ = false;
};

}  // namespace ipc
