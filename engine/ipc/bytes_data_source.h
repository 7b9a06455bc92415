#pragma once

// Bytes in memory as a DataPipeProducer's source: a string it owns, or a span that its owner keeps alive and
// unchanged until the write has ended.

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "engine/ipc/data_source.h"

namespace ipc {

class BytesDataSource : public DataSource {
 public:
  explicit BytesDataSource(std::string bytes)
      : owned_(std::move(bytes)), bytes_(reinterpret_cast<const uint8_t*>(owned_.data()), owned_.size()) {}
  explicit BytesDataSource(std::span<const uint8_t> borrowed) : bytes_(borrowed) {}
  BytesDataSource(const BytesDataSource&) = delete;
  BytesDataSource& operator=(const BytesDataSource&) = delete;

  uint64_t GetLength() const override { return bytes_.size(); }
  ReadResult Read(uint64_t offset, std::span<uint8_t> buffer) override {
    if (offset >= bytes_.size()) return {};
    const size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - offset);
    std::memcpy(buffer.data(), bytes_.data() + offset, count);
    return {count, Result::kOk};
  }

 private:
  const std::string owned_;
  const std::span<const uint8_t> bytes_;
};

}  // namespace ipc
