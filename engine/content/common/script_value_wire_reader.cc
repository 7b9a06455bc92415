#include "engine/content/common/script_value_wire_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace content {

namespace {

// The format's tags that this reader takes, each one byte.
enum Tag : uint8_t {
  kPaddingTag = 0x00,
  kVerifyObjectCountTag = '?',  // varint
  kVersionTag = 0xFF,
  kUndefinedTag = '_',
  kNullTag = '0',
  kTrueTag = 'T',
  kFalseTag = 'F',
  kInt32Tag = 'I',            // zigzag varint
  kUint32Tag = 'U',           // varint
  kDoubleTag = 'N',           // 8 bytes, host order
  kOneByteStringTag = '"',    // varint length, Latin-1
  kTwoByteStringTag = 'c',    // varint byte length, UTF-16 in host order
  kBeginObjectTag = 'o',      // key, value, ... then the end tag
  kEndObjectTag = '{',        // varint property count
  kBeginDenseArrayTag = 'A',  // varint length, elements, then named properties and the end tag
  kEndDenseArrayTag = '$',    // varint property count, varint length
  kTheHoleTag = '-',
  kArrayBufferTag = 'B',      // varint byte length, bytes
  kArrayBufferViewTag = 'V',  // after its buffer: sub-tag, varint offset, varint length, varint flags (14+)
};

// The oldest and newest versions whose layout of the tags above this reader knows.
constexpr uint64_t kOldestVersion = 13;
constexpr uint64_t kNewestVersion = 15;
constexpr uint64_t kFirstVersionWithViewFlags = 14;

void AppendUtf8(uint32_t code_point, std::string* out) {
  if (code_point < 0x80) {
    out->push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

class WireReader {
 public:
  WireReader(std::span<const uint8_t> bytes, int max_depth)
      : position_(bytes.data()), end_(bytes.data() + bytes.size()), max_depth_(max_depth) {}

  // What a value inside an object becomes.
  enum class Outcome { kValue, kSkipped, kTooDeep, kUnsupported };

  bool ReadHeader() {
    uint8_t tag;
    return ReadByte(&tag) && tag == kVersionTag && ReadVarint(&version_) && version_ >= kOldestVersion &&
           version_ <= kNewestVersion;
  }

  Outcome ReadValue(base::Value* out) {
    uint8_t tag;
    if (!ReadTag(&tag)) return Outcome::kUnsupported;
    switch (tag) {
      case kUndefinedTag:
        return Outcome::kSkipped;
      case kNullTag:
        *out = base::Value();
        return Outcome::kValue;
      case kTrueTag:
      case kFalseTag:
        *out = base::Value(tag == kTrueTag);
        return Outcome::kValue;
      case kInt32Tag:
      case kUint32Tag:
      case kDoubleTag: {
        double number;
        if (!ReadNumber(tag, &number)) return Outcome::kUnsupported;
        *out = NumberValue(number);
        return Outcome::kValue;
      }
      case kOneByteStringTag:
      case kTwoByteStringTag: {
        std::string text;
        if (!ReadString(tag, &text)) return Outcome::kUnsupported;
        *out = base::Value(std::move(text));
        return Outcome::kValue;
      }
      case kArrayBufferTag:
        return ReadArrayBuffer(out) ? Outcome::kValue : Outcome::kUnsupported;
      case kBeginObjectTag:
      case kBeginDenseArrayTag: {
        if (depth_ >= max_depth_) return Outcome::kTooDeep;
        ++depth_;
        Outcome outcome = tag == kBeginObjectTag ? ReadObject(out) : ReadDenseArray(out);
        --depth_;
        return outcome;
      }
      default:
        return Outcome::kUnsupported;
    }
  }

 private:
  // A script number as the walk makes it: 32-bit integers (not -0) as integers, other finite numbers as
  // doubles, NaN and the infinities as none.
  static base::Value NumberValue(double number) {
    if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max() &&
        number == std::trunc(number) && !(number == 0 && std::signbit(number))) {
      return base::Value(static_cast<int>(number));
    }
    return std::isfinite(number) ? base::Value(number) : base::Value();
  }

  // The entries gather on one stack shared by all objects being read, so that each dictionary is made at its
  // final size, its keys set in ascending order.
  Outcome ReadObject(base::Value* out) {
    const size_t first = entries_.size();
    while (true) {
      uint8_t tag;
      if (!PeekTag(&tag)) return Outcome::kUnsupported;
      if (tag == kEndObjectTag) {
        uint64_t count;
        ++position_;
        if (!ReadVarint(&count)) return Outcome::kUnsupported;
        break;
      }
      std::string key;
      if (!ReadKey(&key)) return Outcome::kUnsupported;
      base::Value value;
      Outcome outcome = ReadValue(&value);
      if (outcome == Outcome::kSkipped) continue;
      if (outcome != Outcome::kValue) return outcome;
      entries_.emplace_back(std::move(key), std::move(value));
    }
    // The positions are sorted rather than the entries: moving a value costs more than moving an index. The
    // objects inside this one are complete, so the positions of no other object are pending.
    order_.clear();
    for (size_t i = first; i < entries_.size(); ++i) order_.push_back(i);
    std::sort(order_.begin(), order_.end(),
              [this](size_t a, size_t b) { return entries_[a].first < entries_[b].first; });
    base::Value::Dict dict;
    dict.reserve(entries_.size() - first);
    for (size_t i : order_) dict.Set(entries_[i].first, std::move(entries_[i].second));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end());
    *out = base::Value(std::move(dict));
    return Outcome::kValue;
  }

  Outcome ReadDenseArray(base::Value* out) {
    uint64_t length;
    // Every element takes a byte at least.
    if (!ReadVarint(&length) || length > static_cast<uint64_t>(end_ - position_)) return Outcome::kUnsupported;
    base::Value::List list;
    list.reserve(length);
    for (uint64_t i = 0; i < length; ++i) {
      uint8_t tag;
      // A hole reads through the prototype chain: left to the walk.
      if (!PeekTag(&tag) || tag == kTheHoleTag) return Outcome::kUnsupported;
      base::Value element;
      Outcome outcome = ReadValue(&element);
      if (outcome == Outcome::kSkipped)
        element = base::Value();
      else if (outcome != Outcome::kValue)
        return outcome;
      list.Append(std::move(element));
    }
    // Named properties of the array follow its elements; the walk does not read them, so neither does a list.
    while (true) {
      uint8_t tag;
      if (!PeekTag(&tag)) return Outcome::kUnsupported;
      if (tag == kEndDenseArrayTag) break;
      std::string key;
      base::Value ignored;
      if (!ReadKey(&key)) return Outcome::kUnsupported;
      Outcome outcome = ReadValue(&ignored);
      if (outcome != Outcome::kValue && outcome != Outcome::kSkipped) return Outcome::kUnsupported;
    }
    ++position_;
    uint64_t count;
    if (!ReadVarint(&count) || !ReadVarint(&count)) return Outcome::kUnsupported;
    *out = base::Value(std::move(list));
    return Outcome::kValue;
  }

  // The buffer's bytes, or those of the view on it that follows.
  bool ReadArrayBuffer(base::Value* out) {
    uint64_t size;
    if (!ReadVarint(&size) || size > static_cast<uint64_t>(end_ - position_)) return false;
    const uint8_t* bytes = position_;
    position_ += size;
    uint64_t offset = 0;
    uint64_t length = size;
    if (position_ < end_ && *position_ == kArrayBufferViewTag) {
      ++position_;
      uint8_t view_type;
      uint64_t flags;
      if (!ReadByte(&view_type) || !ReadVarint(&offset) || !ReadVarint(&length)) return false;
      if (version_ >= kFirstVersionWithViewFlags && !ReadVarint(&flags)) return false;
      if (offset > size || length > size - offset) return false;
    }
    *out = base::Value(base::Value::BlobStorage(bytes + offset, bytes + offset + length));
    return true;
  }

  bool ReadKey(std::string* key) {
    uint8_t tag;
    if (!ReadTag(&tag)) return false;
    if (tag == kOneByteStringTag || tag == kTwoByteStringTag) return ReadString(tag, key);
    // Array indices come as numbers.
    double number;
    if (!ReadNumber(tag, &number) || !(number >= 0) || number > 9007199254740991.0 || number != std::trunc(number)) {
      return false;
    }
    *key = std::to_string(static_cast<uint64_t>(number));
    return true;
  }

  bool ReadNumber(uint8_t tag, double* number) {
    uint64_t raw;
    switch (tag) {
      case kInt32Tag:
        if (!ReadVarint(&raw) || raw > std::numeric_limits<uint32_t>::max()) return false;
        *number = static_cast<int32_t>(static_cast<uint32_t>(raw >> 1) ^ -static_cast<uint32_t>(raw & 1));
        return true;
      case kUint32Tag:
        if (!ReadVarint(&raw) || raw > std::numeric_limits<uint32_t>::max()) return false;
        *number = static_cast<double>(raw);
        return true;
      case kDoubleTag:
        if (end_ - position_ < static_cast<std::ptrdiff_t>(sizeof(double))) return false;
        std::memcpy(number, position_, sizeof(double));
        position_ += sizeof(double);
        return true;
      default:
        return false;
    }
  }

  // UTF-8, a lone surrogate replaced by U+FFFD as the walk's conversion does.
  bool ReadString(uint8_t tag, std::string* out) {
    uint64_t size;
    if (!ReadVarint(&size) || size > static_cast<uint64_t>(end_ - position_)) return false;
    const uint8_t* bytes = position_;
    position_ += size;
    out->clear();
    if (tag == kOneByteStringTag) {
      // ASCII, the usual text, is its own UTF-8.
      if (std::all_of(bytes, bytes + size, [](uint8_t byte) { return byte < 0x80; })) {
        out->assign(reinterpret_cast<const char*>(bytes), size);
        return true;
      }
      out->reserve(size);
      for (uint64_t i = 0; i < size; ++i) AppendUtf8(bytes[i], out);
      return true;
    }
    if (size % 2) return false;
    const size_t units = size / 2;
    out->reserve(units);
    for (size_t i = 0; i < units; ++i) {
      uint16_t unit;
      std::memcpy(&unit, bytes + 2 * i, 2);
      uint32_t code_point = unit;
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
        uint16_t next;
        std::memcpy(&next, bytes + 2 * (i + 1), 2);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          code_point = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
          ++i;
        }
      }
      if (code_point >= 0xD800 && code_point <= 0xDFFF) code_point = 0xFFFD;
      AppendUtf8(code_point, out);
    }
    return true;
  }

  // The next tag, past padding and object-count checks.
  bool PeekTag(uint8_t* tag) {
    while (position_ < end_) {
      if (*position_ == kPaddingTag) {
        ++position_;
      } else if (*position_ == kVerifyObjectCountTag) {
        ++position_;
        uint64_t count;
        if (!ReadVarint(&count)) return false;
      } else {
        *tag = *position_;
        return true;
      }
    }
    return false;
  }

  bool ReadTag(uint8_t* tag) {
    if (!PeekTag(tag)) return false;
    ++position_;
    return true;
  }

  bool ReadByte(uint8_t* byte) {
    if (position_ >= end_) return false;
    *byte = *position_++;
    return true;
  }

  bool ReadVarint(uint64_t* out) {
    uint64_t result = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t byte;
      if (!ReadByte(&byte)) return false;
      result |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) {
        *out = result;
        return true;
      }
    }
    return false;
  }

  const uint8_t* position_;
  const uint8_t* const end_;
  const int max_depth_;
  int depth_ = 0;
  uint64_t version_ = 0;
  std::vector<std::pair<std::string, base::Value>> entries_;
  // Room to sort the positions in entries_ of the object completed last.
  std::vector<size_t> order_;
};

}  // namespace

WireReadResult ReadScriptWireValue(std::span<const uint8_t> bytes, int max_depth, base::Value* out) {
  WireReader reader(bytes, max_depth);
  if (!reader.ReadHeader()) return WireReadResult::kUnsupported;
  base::Value value;
  switch (reader.ReadValue(&value)) {
    case WireReader::Outcome::kValue:
      *out = std::move(value);
      return WireReadResult::kValue;
    case WireReader::Outcome::kTooDeep:
      return WireReadResult::kTooDeep;
    case WireReader::Outcome::kSkipped:
    case WireReader::Outcome::kUnsupported:
      return WireReadResult::kUnsupported;
  }
  return WireReadResult::kUnsupported;
}

}  // namespace content
