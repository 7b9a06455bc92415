#pragma once

// Bytes shared by reference between their owner and its readers, on any thread. The bytes never change
// after construction, so a reader needs no lock.
//
//   scoped_refptr<base::RefCountedBytes> bytes = base::MakeRefCounted<base::RefCountedBytes>(std::move(data));
//   Use(bytes->as_string_view());

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/memory/ref_counted.h"

namespace base {

class RefCountedBytes : public RefCountedThreadSafe<RefCountedBytes> {
 public:
  RefCountedBytes() = default;
  explicit RefCountedBytes(std::vector<uint8_t> data) : data_(std::move(data)) {}
  explicit RefCountedBytes(std::string_view data) : data_(data.begin(), data.end()) {}
  RefCountedBytes(const RefCountedBytes&) = delete;
  RefCountedBytes& operator=(const RefCountedBytes&) = delete;

  const uint8_t* front() const { return data_.data(); }
  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }
  std::string_view as_string_view() const {
    return std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size());
  }

 private:
  friend class RefCountedThreadSafe<RefCountedBytes>;
  ~RefCountedBytes() = default;

  const std::vector<uint8_t> data_;
};

}  // namespace base
