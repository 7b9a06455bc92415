/*
 * Serializes a value tree into one growing byte buffer. Constructing a WireWriter puts down the
 * two header bytes, Write then appends a tag and payload for each node, calling itself for
 * children, and Take hands the buffer over. Containers are closed by their own end tag and counts,
 * so nothing already written is patched later.
 */
#include "engine/content/common/script_value_wire_writer.h"

#include <cstring>
#include <string_view>

namespace content {

namespace {

// The format's tags, each one byte.
enum Tag : uint8_t {
  kVersionTag = 0xFF,
  kNullTag = '0',
  kTrueTag = 'T',
  kFalseTag = 'F',
  kInt32Tag = 'I',          // zigzag varint
  kDoubleTag = 'N',         // 8 bytes, host order
  kOneByteStringTag = '"',  // varint length, Latin-1 bytes
  kUtf8StringTag = 'S',     // varint byte length, UTF-8 bytes
  kBeginObjectTag = 'o',
  kEndObjectTag = '{',        // varint property count
  kBeginDenseArrayTag = 'A',  // varint length
  kEndDenseArrayTag = '$',    // varint property count, varint length
  kArrayBufferTag = 'B',      // varint byte length, bytes
};

constexpr uint8_t kWireVersion = 13;

class WireWriter {
 public:
  WireWriter() {
    bytes_.reserve(256);
    bytes_.push_back(kVersionTag);
    bytes_.push_back(kWireVersion);
  }

  void Write(const base::Value& value) {
    switch (value.type()) {
      case base::Value::Type::NONE:
        return Byte(kNullTag);
      case base::Value::Type::BOOLEAN:
        return Byte(value.GetBool() ? kTrueTag : kFalseTag);
      case base::Value::Type::INTEGER: {
        const int32_t number = value.GetInt();
        Byte(kInt32Tag);
        // Zigzag keeps small negative numbers short: 0, -1, 1, -3 become 0, 1, 2, 5. The shift is
        // done unsigned so that large values cannot overflow, and number >> 31 is all ones for
        // negatives, which flips the bits.
        return Varint((static_cast<uint32_t>(number) << 1) ^ static_cast<uint32_t>(number >> 31));
      }
      case base::Value::Type::DOUBLE: {
        const double number = value.GetDouble();
        Byte(kDoubleTag);
        return Raw(&number, sizeof(number));
      }
      case base::Value::Type::STRING:
        return String(value.GetString());
      case base::Value::Type::BINARY: {
        const base::Value::BlobStorage& blob = value.GetBlob();
        Byte(kArrayBufferTag);
        Varint(blob.size());
        return Raw(blob.data(), blob.size());
      }
      case base::Value::Type::DICT:
        return Write(value.GetDict());
      case base::Value::Type::LIST: {
        const base::Value::List& list = value.GetList();
        Byte(kBeginDenseArrayTag);
        Varint(list.size());
        // A none element still writes a null tag, so later elements keep their positions and the
        // array has no holes.
        for (const base::Value& element : list) Write(element);
        Byte(kEndDenseArrayTag);
        // No named properties follow the elements, hence 0; the length after it must repeat the
        // one at the start, as V8's deserializer compares them.
        Varint(0);
        return Varint(list.size());
      }
    }
  }

  void Write(const base::Value::Dict& dict) {
    Byte(kBeginObjectTag);
    for (const auto& [key, value] : dict) {
      String(key);
      Write(value);
    }
    Byte(kEndObjectTag);
    Varint(dict.size());
  }

  // Only callable on an rvalue, since it empties the writer.
  std::vector<uint8_t> Take() && { return std::move(bytes_); }

 private:
  void Byte(uint8_t byte) { bytes_.push_back(byte); }

  void Raw(const void* data, size_t size) {
    if (size == 0) return;
    // An offset, not a pointer, because resize may move the buffer.
    const size_t at = bytes_.size();
    bytes_.resize(at + size);
    std::memcpy(bytes_.data() + at, data, size);
  }

  // Low seven bits first, the high bit marking that more follow: 300 becomes AC 02. Testing at the
  // end lets 0 still write one byte.
  void Varint(uint64_t number) {
    do {
      uint8_t byte = number & 0x7F;
      number >>= 7;
      if (number) byte |= 0x80;
      bytes_.push_back(byte);
    } while (number);
  }

  void String(std::string_view text) {
    bool ascii = true;
    // Where char is signed, bytes from 0x80 up would be negative and pass as ASCII without the
    // cast.
    for (char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
    // ASCII is its own Latin-1 form, which the reader takes without decoding and compares against the keys
    // it expects.
    Byte(ascii ? kOneByteStringTag : kUtf8StringTag);
    // Counts bytes, not characters: "é" in UTF-8 gives 2.
    Varint(text.size());
    Raw(text.data(), text.size());
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> WriteScriptWireValue(const base::Value& value) {
  WireWriter writer;
  writer.Write(value);
  return std::move(writer).Take();
}

std::vector<uint8_t> WriteScriptWireValue(const base::Value::Dict& dict) {
  WireWriter writer;
  writer.Write(dict);
  return std::move(writer).Take();
}

}  // namespace content
