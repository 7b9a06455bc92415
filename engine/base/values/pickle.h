#pragma once

// The engine's length-prefixed record: a 32-bit little-endian payload length followed by the payload. Values in
// the payload are little-endian and start on 32-bit boundaries; a string (or a data block) is its 32-bit length,
// its bytes and zero padding to a multiple of 4.
//
//   base::Pickle pickle;
//   pickle.WriteUInt32(7);
//   pickle.WriteString("index");
//   write(fd, pickle.data(), pickle.size());
//
//   base::Pickle record(bytes, length);   // refuses a header that claims more than `length` holds
//   base::PickleIterator it(record);
//   uint32_t number; std::string text;
//   if (!it.ReadUInt32(&number) || !it.ReadString(&text)) ...
//
// Records come from files and other processes, so the reader trusts no length in them: every read checks what it
// needs against what is left of the payload and fails instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Pickle {
 public:
  static constexpr size_t kHeaderSize = 4;

  // An empty record, ready for writing.
  Pickle();
  // Copies a record. When `size` cannot hold the header, or the header's payload length exceeds the bytes after
  // it, the result is an empty record (payload_size() 0) whose reads all fail. Bytes after the payload are
  // ignored.
  Pickle(const void* data, size_t size);

  Pickle(const Pickle&) = default;
  Pickle& operator=(const Pickle&) = default;
  Pickle(Pickle&&) noexcept = default;
  Pickle& operator=(Pickle&&) noexcept = default;
  ~Pickle();

  // The whole record, header included.
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

  const uint8_t* payload() const { return bytes_.data() + kHeaderSize; }
  size_t payload_size() const { return bytes_.size() - kHeaderSize; }

  void WriteBool(bool value);
  void WriteInt(int value);
  void WriteUInt32(uint32_t value);
  void WriteInt64(int64_t value);
  // The 32-bit length, the bytes and the padding. CHECKs that the length fits in a signed 32-bit number.
  void WriteString(std::string_view value);
  void WriteData(const void* data, size_t length);
  // The bytes and the padding, without a length.
  void WriteBytes(const void* data, size_t length);

 private:
  void AppendAligned(const void* data, size_t length);
  void UpdateHeader();

  std::vector<uint8_t> bytes_;
};

// Reads the values of a record in the order they were written. The pickle must outlive the iterator. After a
// failed read every later read fails too; a failed read leaves its output untouched.
class PickleIterator {
 public:
  explicit PickleIterator(const Pickle& pickle);

  // Only 0 and 1 are booleans; another number fails.
  [[nodiscard]] bool ReadBool(bool* result);
  [[nodiscard]] bool ReadInt(int* result);
  [[nodiscard]] bool ReadUInt32(uint32_t* result);
  [[nodiscard]] bool ReadInt64(int64_t* result);
  [[nodiscard]] bool ReadString(std::string* result);
  // Points into the pickle; no copy.
  [[nodiscard]] bool ReadStringPiece(std::string_view* result);
  // A length-prefixed block, as WriteData wrote it; `*data` points into the pickle.
  [[nodiscard]] bool ReadData(const uint8_t** data, size_t* length);
  // `length` bytes without a length prefix, as WriteBytes wrote them; `*data` points into the pickle.
  [[nodiscard]] bool ReadBytes(const uint8_t** data, size_t length);
  [[nodiscard]] bool SkipBytes(size_t length);

  bool ReachedEnd() const { return read_index_ >= end_index_; }

 private:
  // Claims `length` bytes plus their padding (the padding may be cut off by the payload's end) and returns them,
  // or null when fewer than `length` bytes are left or an earlier read failed.
  const uint8_t* Claim(size_t length);
  void Fail();
  [[nodiscard]] bool ReadLengthPrefixed(const uint8_t** data, size_t* length);

  const uint8_t* payload_;
  size_t read_index_ = 0;
  size_t end_index_;
  bool failed_ = false;
};

}  // namespace base
