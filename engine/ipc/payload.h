#pragma once

// The little-endian encoding of a call's arguments between two processes of this program (both ends are the
// same binary, so nothing is versioned). Values are written back to back:
//
//   bool           1 byte, 0 or 1
//   int32/uint32   4 bytes;  int64/uint64, double: 8 bytes
//   UTF-8 text     uint32 byte count, the bytes
//   UTF-16 text    uint32 unit count, 2 bytes per unit
//   bytes          uint32 count, the bytes
//   descriptor     uint32 index into the frame's descriptors (the descriptor itself travels beside the bytes)
//   endpoint       uint32 endpoint id (the frame also lists it among the endpoints it carries)
//
// Lists are a uint32 count and the elements; optionals a bool and, when true, the value.
//
// The reader checks every size against the bytes left and fails (false) instead of reading past the end;
// after a failure every further read fails too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/files/scoped_fd.h"
#include "engine/ipc/frame.h"

namespace ipc {

class Connection;

class PayloadWriter {
 public:
  // `connection` is the one the payload goes out on, for arguments that open endpoints; may be null.
  explicit PayloadWriter(Connection* connection = nullptr) : connection_(connection) {}

  void WriteBool(bool value);
  void WriteInt32(int32_t value);
  void WriteUint32(uint32_t value);
  void WriteInt64(int64_t value);
  void WriteUint64(uint64_t value);
  void WriteDouble(double value);
  void WriteString(const std::string& value);
  void WriteString16(const std::u16string& value);
  void WriteBytes(const uint8_t* data, size_t size);
  void WriteFd(base::ScopedFD fd);
  // Also lists the endpoint among those the frame carries.
  void WriteEndpoint(uint32_t id);

  Connection* connection() const { return connection_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  std::vector<base::ScopedFD>& fds() { return fds_; }
  std::vector<uint32_t>& endpoints() { return endpoints_; }

 private:
  void Append(const void* data, size_t size);

  Connection* const connection_;
  std::vector<uint8_t> bytes_;
  std::vector<base::ScopedFD> fds_;
  std::vector<uint32_t> endpoints_;
};

class PayloadReader {
 public:
  PayloadReader(const uint8_t* data, size_t size, std::vector<base::ScopedFD>* fds = nullptr,
                Connection* connection = nullptr, std::vector<uint32_t>* endpoints = nullptr)
      : data_(data), size_(size), fds_(fds), connection_(connection), endpoints_(endpoints) {}
  // A received frame's payload, with its descriptors and the endpoints it carries.
  PayloadReader(Frame& frame, Connection* connection)
      : PayloadReader(frame.payload.data(), frame.payload.size(), &frame.fds, connection, &frame.endpoints) {}

  [[nodiscard]] bool ReadBool(bool* value);
  [[nodiscard]] bool ReadInt32(int32_t* value);
  [[nodiscard]] bool ReadUint32(uint32_t* value);
  [[nodiscard]] bool ReadInt64(int64_t* value);
  [[nodiscard]] bool ReadUint64(uint64_t* value);
  [[nodiscard]] bool ReadDouble(double* value);
  [[nodiscard]] bool ReadString(std::string* value);
  [[nodiscard]] bool ReadString16(std::u16string* value);
  [[nodiscard]] bool ReadBytes(std::vector<uint8_t>* value);
  // Each descriptor can be taken once.
  [[nodiscard]] bool ReadFd(base::ScopedFD* fd);
  // Only the endpoints the frame carries, each once and in the order they were written; a taken one is zero
  // in the frame's list afterwards.
  [[nodiscard]] bool ReadEndpoint(uint32_t* id);
  // A list count, refused when the bytes left cannot hold that many elements of at least `min_element_size`.
  [[nodiscard]] bool ReadCount(uint32_t* count, size_t min_element_size);

  size_t remaining() const { return failed_ ? 0 : size_ - offset_; }
  bool failed() const { return failed_; }
  // True when every byte was read and nothing failed: trailing bytes make a payload undecodable.
  bool AtEnd() const { return !failed_ && offset_ == size_; }
  Connection* connection() const { return connection_; }

 private:
  bool Take(void* out, size_t size);
  bool Fail() {
    failed_ = true;
    return false;
  }

  const uint8_t* const data_;
  const size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
  std::vector<base::ScopedFD>* const fds_;
  Connection* const connection_;
  std::vector<uint32_t>* const endpoints_;
  size_t next_endpoint_ = 0;
};

}  // namespace ipc
