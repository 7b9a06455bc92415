#pragma once

// Where a DataPipeProducer takes its bytes from.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ipc/result.h"

namespace ipc {

class DataSource {
 public:
  struct ReadResult {
    size_t bytes_read = 0;
    Result result = Result::kOk;
  };

  virtual ~DataSource() = default;

  // Bytes the source holds, when it knows.
  virtual uint64_t GetLength() const = 0;
  // Reads up to `buffer.size()` bytes at `offset` (from the source's start). 0 bytes with kOk: the end.
  virtual ReadResult Read(uint64_t offset, std::span<uint8_t> buffer) = 0;
};

}  // namespace ipc
