/*
 * Encodes values into a growing byte vector whose first four bytes hold the payload length, and
 * decodes them with a bounds-checked cursor. Every write ends in AppendAligned, which pads and
 * refreshes the header, so the record is complete after each call. Every read goes through Claim,
 * and the first failure sets a flag that stays set. The payload carries no type tags, so reads
 * have to follow the order and types of the writes.
 */
#include "engine/base/values/pickle.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/base/logging.h"

namespace base {

namespace {

constexpr size_t kAlignment = 4;

// The mask works because kAlignment is a power of two: 5 becomes (5 + 3) & ~3 = 8, while 4 and 0
// stay as they are.
constexpr size_t AlignUp(size_t length) { return (length + kAlignment - 1) & ~(kAlignment - 1); }

// Shifting byte by byte gives the same layout whatever the host's byte order, and needs no
// alignment of `out`.
void StoreLittleEndian32(uint32_t value, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t LoadLittleEndian32(const uint8_t* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}

uint64_t LoadLittleEndian64(const uint8_t* in) {
  return LoadLittleEndian32(in) | (static_cast<uint64_t>(LoadLittleEndian32(in + 4)) << 32);
}

}  // namespace

// ---- Pickle ----

Pickle::Pickle() : bytes_(kHeaderSize, 0) {}

Pickle::Pickle(const void* data, size_t size) : bytes_(kHeaderSize, 0) {
  if (!data || size < kHeaderSize) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint32_t payload_length = LoadLittleEndian32(bytes);
  // Compared by subtraction, which cannot wrap after the size check above. With size 12, a payload
  // length of 8 is accepted and 9 leaves the empty record.
  if (payload_length > size - kHeaderSize) return;
  bytes_.assign(bytes, bytes + kHeaderSize + payload_length);
}

Pickle::~Pickle() = default;

void Pickle::WriteBool(bool value) { WriteInt(value ? 1 : 0); }

void Pickle::WriteInt(int value) { WriteUInt32(static_cast<uint32_t>(value)); }

void Pickle::WriteUInt32(uint32_t value) {
  uint8_t encoded[4];
  StoreLittleEndian32(value, encoded);
  AppendAligned(encoded, sizeof(encoded));
}

void Pickle::WriteInt64(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  uint8_t encoded[8];
  StoreLittleEndian32(static_cast<uint32_t>(bits), encoded);
  StoreLittleEndian32(static_cast<uint32_t>(bits >> 32), encoded + 4);
  AppendAligned(encoded, sizeof(encoded));
}

void Pickle::WriteString(std::string_view value) { WriteData(value.data(), value.size()); }

void Pickle::WriteData(const void* data, size_t length) {
  // The length is written as a signed int, and ReadLengthPrefixed rejects negative lengths.
  CHECK_LE(length, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
  WriteInt(static_cast<int>(length));
  AppendAligned(data, length);
}

void Pickle::WriteBytes(const void* data, size_t length) { AppendAligned(data, length); }

void Pickle::AppendAligned(const void* data, size_t length) {
  const size_t padded = AlignUp(length);
  CHECK_LE(payload_size() + padded, static_cast<size_t>(std::numeric_limits<uint32_t>::max()))
      << "a record's payload length is 32 bits";
  // Kept as an offset, since resize may move the buffer. The resize also zeroes the padding, so
  // only the data itself is copied.
  const size_t start = bytes_.size();
  bytes_.resize(start + padded, 0);
  // An empty string_view may have a null data(), which memcpy must not be given even for zero
  // bytes.
  if (length) std::memcpy(bytes_.data() + start, data, length);
  UpdateHeader();
}

void Pickle::UpdateHeader() { StoreLittleEndian32(static_cast<uint32_t>(payload_size()), bytes_.data()); }

// ---- PickleIterator ----

PickleIterator::PickleIterator(const Pickle& pickle) : payload_(pickle.payload()), end_index_(pickle.payload_size()) {}

void PickleIterator::Fail() {
  failed_ = true;
  // ReachedEnd() is therefore true after a failure as well, so it does not prove that the reads
  // succeeded.
  read_index_ = end_index_;
}

const uint8_t* PickleIterator::Claim(size_t length) {
  const size_t remaining = end_index_ - read_index_;
  // Checked before AlignUp runs, so a huge length fails here instead of wrapping to a small one.
  if (failed_ || length > remaining) {
    Fail();
    return nullptr;
  }
  const uint8_t* claimed = payload_ + read_index_;
  // With 5 bytes left, claiming 5 would round up to 8; the minimum stops the cursor at the end of
  // the payload.
  read_index_ += std::min(AlignUp(length), remaining);
  return claimed;
}

bool PickleIterator::ReadBool(bool* result) {
  int value;
  if (!ReadInt(&value)) return false;
  if (value != 0 && value != 1) {
    Fail();
    return false;
  }
  *result = value == 1;
  return true;
}

bool PickleIterator::ReadInt(int* result) {
  uint32_t value;
  if (!ReadUInt32(&value)) return false;
  *result = static_cast<int>(value);
  return true;
}

bool PickleIterator::ReadUInt32(uint32_t* result) {
  const uint8_t* bytes = Claim(4);
  if (!bytes) return false;
  *result = LoadLittleEndian32(bytes);
  return true;
}

bool PickleIterator::ReadInt64(int64_t* result) {
  const uint8_t* bytes = Claim(8);
  if (!bytes) return false;
  *result = static_cast<int64_t>(LoadLittleEndian64(bytes));
  return true;
}

bool PickleIterator::ReadLengthPrefixed(const uint8_t** data, size_t* length) {
  int declared;
  if (!ReadInt(&declared)) return false;
  if (declared < 0) {
    Fail();
    return false;
  }
  const uint8_t* bytes = Claim(static_cast<size_t>(declared));
  if (!bytes) return false;
  *data = bytes;
  *length = static_cast<size_t>(declared);
  return true;
}

bool PickleIterator::ReadString(std::string* result) {
  std::string_view piece;
  if (!ReadStringPiece(&piece)) return false;
  result->assign(piece);
  return true;
}

bool PickleIterator::ReadStringPiece(std::string_view* result) {
  const uint8_t* data;
  size_t length;
  if (!ReadLengthPrefixed(&data, &length)) return false;
  *result = std::string_view(reinterpret_cast<const char*>(data), length);
  return true;
}

bool PickleIterator::ReadData(const uint8_t** data, size_t* length) { return ReadLengthPrefixed(data, length); }

bool PickleIterator::ReadBytes(const uint8_t** data, size_t length) {
  const uint8_t* bytes = Claim(length);
  if (!bytes) return false;
  *data = bytes;
  return true;
}

// Padding is skipped too: SkipBytes(5) moves the cursor by 8 when that much is left.
bool PickleIterator::SkipBytes(size_t length) { return Claim(length) != nullptr; }

}  // namespace base
