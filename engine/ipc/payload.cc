/*
 * Turns call arguments into bytes and back. The writer appends each value to one growing buffer
 * and collects descriptors and endpoint ids in lists beside it. The reader walks the same bytes
 * with a single offset, so reads must come in the order and with the types of the writes. Its
 * sized reads go through Take or ReadCount, which check the length before anything is copied, and
 * the first failure is sticky.
 */
#include "engine/ipc/payload.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the payload encoding is the machine's little-endian");

namespace ipc {

void PayloadWriter::Append(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void PayloadWriter::WriteBool(bool value) { bytes_.push_back(value ? 1 : 0); }
void PayloadWriter::WriteInt32(int32_t value) { Append(&value, sizeof value); }
void PayloadWriter::WriteUint32(uint32_t value) { Append(&value, sizeof value); }
void PayloadWriter::WriteInt64(int64_t value) { Append(&value, sizeof value); }
void PayloadWriter::WriteUint64(uint64_t value) { Append(&value, sizeof value); }
void PayloadWriter::WriteDouble(double value) { Append(&value, sizeof value); }

void PayloadWriter::WriteString(const std::string& value) {
  WriteBytes(reinterpret_cast<const uint8_t*>(value.data()), value.size());
}

void PayloadWriter::WriteString16(const std::u16string& value) {
  WriteUint32(static_cast<uint32_t>(value.size()));
  Append(value.data(), value.size() * sizeof(char16_t));
}

void PayloadWriter::WriteBytes(const uint8_t* data, size_t size) {
  WriteUint32(static_cast<uint32_t>(size));
  Append(data, size);
}

void PayloadWriter::WriteFd(base::ScopedFD fd) {
  // The index is the list's size before the push: the first descriptor is written as 0, the second
  // as 1.
  WriteUint32(static_cast<uint32_t>(fds_.size()));
  fds_.push_back(std::move(fd));
}

void PayloadWriter::WriteEndpoint(uint32_t id) {
  WriteUint32(id);
  endpoints_.push_back(id);
}

bool PayloadReader::Take(void* out, size_t size) {
  // The offset never passes the size, so the subtraction cannot wrap, whereas adding a huge size
  // to the offset could. With 10 bytes and offset 8, a request for 4 fails because 4 > 2.
  if (failed_ || size > size_ - offset_) return Fail();
  std::memcpy(out, data_ + offset_, size);
  offset_ += size;
  return true;
}

bool PayloadReader::ReadBool(bool* value) {
  uint8_t byte;
  if (!Take(&byte, 1)) return false;
  if (byte > 1) return Fail();
  *value = byte == 1;
  return true;
}

bool PayloadReader::ReadInt32(int32_t* value) { return Take(value, sizeof *value); }
bool PayloadReader::ReadUint32(uint32_t* value) { return Take(value, sizeof *value); }
bool PayloadReader::ReadInt64(int64_t* value) { return Take(value, sizeof *value); }
bool PayloadReader::ReadUint64(uint64_t* value) { return Take(value, sizeof *value); }
bool PayloadReader::ReadDouble(double* value) { return Take(value, sizeof *value); }

bool PayloadReader::ReadCount(uint32_t* count, size_t min_element_size) {
  if (!ReadUint32(count)) return false;
  // Dividing avoids the overflow that multiplying the count could cause. With 10 bytes left and
  // 2-byte elements, a count of 5 passes and 6 fails. A minimum of 0 skips the check.
  if (min_element_size > 0 && *count > remaining() / min_element_size) return Fail();
  return true;
}

bool PayloadReader::ReadString(std::string* value) {
  uint32_t size;
  if (!ReadCount(&size, 1)) return false;
  // ReadCount has already shown that this many bytes are left, so the copy needs no check of its
  // own.
  value->assign(reinterpret_cast<const char*>(data_ + offset_), size);
  offset_ += size;
  return true;
}

bool PayloadReader::ReadString16(std::u16string* value) {
  uint32_t units;
  if (!ReadCount(&units, sizeof(char16_t))) return false;
  value->resize(units);
  return Take(value->data(), units * sizeof(char16_t));
}

bool PayloadReader::ReadBytes(std::vector<uint8_t>* value) {
  uint32_t size;
  if (!ReadCount(&size, 1)) return false;
  value->assign(data_ + offset_, data_ + offset_ + size);
  offset_ += size;
  return true;
}

bool PayloadReader::ReadFd(base::ScopedFD* fd) {
  uint32_t index;
  if (!ReadUint32(&index)) return false;
  // Taking a descriptor leaves its slot invalid, so a second read of the same index fails here.
  if (!fds_ || index >= fds_->size() || !(*fds_)[index].is_valid()) return Fail();
  *fd = std::move((*fds_)[index]);
  return true;
}

bool PayloadReader::ReadEndpoint(uint32_t* id) {
  uint32_t value;
  if (!ReadUint32(&value)) return false;
  // The id in the bytes must equal the next one in the frame's list: with 7 and 9 listed, reading
  // 9 first fails. Zero is refused because it marks a taken slot.
  if (!endpoints_ || next_endpoint_ >= endpoints_->size() || value == 0 || (*endpoints_)[next_endpoint_] != value) {
    return Fail();
  }
  (*endpoints_)[next_endpoint_++] = 0;
  *id = value;
  return true;
}

}  // namespace ipc
