/*
 * Makes identifiers from random bytes or from text, and keeps each as one string whose emptiness
 * marks it invalid. Both factories end in the private constructor, which checks nothing, so the
 * 36-character form is theirs to guarantee.
 */
#include "engine/base/uuid.h"

#include <cstdint>
#include <utility>

#include "engine/base/rand_util.h"
#include "engine/base/strings/string_number_conversions.h"

namespace base {

namespace {

constexpr size_t kUuidLength = 36;

bool IsDashPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

Uuid Uuid::GenerateRandomV4() {
  uint8_t bytes[16];
  RandBytes(bytes, sizeof(bytes));
  // The high bits are overwritten and the rest stay random: 0xAB becomes 0x4B here, and 0xFF
  // becomes 0xBF below.
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the RFC 4122 variant
  const std::string hex = HexEncode(bytes, sizeof(bytes));
  std::string text;
  text.reserve(kUuidLength);
  for (size_t i = 0; i < hex.size(); ++i) {
    // Offsets count hex digits without dashes; in the finished text the dashes land at 8, 13, 18
    // and 23, as IsDashPosition expects.
    if (i == 8 || i == 12 || i == 16 || i == 20) text.push_back('-');
    text.push_back(hex[i]);
  }
  return Uuid(std::move(text));
}

Uuid Uuid::ParseCaseInsensitive(std::string_view text) {
  if (text.size() != kUuidLength) return Uuid();
  std::string lowercase(text);
  for (size_t i = 0; i < lowercase.size(); ++i) {
    char& c = lowercase[i];
    if (IsDashPosition(i) ? c != '-' : !IsHexDigit(c)) return Uuid();
    // Equality compares the text, so one identifier must have one spelling.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return Uuid(std::move(lowercase));
}

Uuid::Uuid() = default;
Uuid::Uuid(const Uuid&) = default;
Uuid& Uuid::operator=(const Uuid&) = default;
Uuid::~Uuid() = default;
Uuid::Uuid(std::string lowercase) : lowercase_(std::move(lowercase)) {}

}  // namespace base
