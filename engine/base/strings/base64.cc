/*
 * Turns bytes into Base64 text and back. Both directions work on a 24-bit group that holds three
 * bytes or four 6-bit values, and both use kAlphabet, from which the decode table is built at
 * compile time. Decoding collects its bytes in a local string and hands them over only when the
 * whole input has passed.
 */
#include "engine/base/strings/base64.h"

#include <array>
#include <cstdint>
#include <utility>

namespace base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte value to its 6-bit value, or to -1 outside the alphabet. '=' is also -1, so
// padding in a wrong place fails the lookup.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string result;
  result.reserve((bytes.size() + 2) / 3 * 4);
  const auto byte_at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = byte_at(i) << 16 | byte_at(i + 1) << 8 | byte_at(i + 2);
    result.push_back(kAlphabet[group >> 18]);
    result.push_back(kAlphabet[(group >> 12) & 0x3F]);
    result.push_back(kAlphabet[(group >> 6) & 0x3F]);
    result.push_back(kAlphabet[group & 0x3F]);
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    // The missing bytes count as zero. The single byte 0x4D gives the group 0x4D0000, whose top
    // two 6-bit values are 19 and 16: "TQ==".
    const uint32_t group = byte_at(i) << 16 | (rest == 2 ? byte_at(i + 1) << 8 : 0);
    result.push_back(kAlphabet[group >> 18]);
    result.push_back(kAlphabet[(group >> 12) & 0x3F]);
    result.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    result.push_back('=');
  }
  return result;
}

bool Base64Decode(std::string_view input, std::string* output) {
  output->clear();
  if (input.size() % 4) return false;
  std::string result;
  result.reserve(input.size() / 4 * 3);
  for (size_t i = 0; i < input.size(); i += 4) {
    const bool last = i + 4 == input.size();
    size_t padding = 0;
    // Only the last group may be padded. In "AB=C" the last character is not '=', so padding stays
    // 0 and the '=' is rejected by the table.
    if (last && input[i + 3] == '=') padding = input[i + 2] == '=' ? 2 : 1;
    uint32_t group = 0;
    for (size_t j = 0; j < 4 - padding; ++j) {
      const int value = kDecodeTable[static_cast<unsigned char>(input[i + j])];
      if (value < 0) return false;
      group = group << 6 | static_cast<uint32_t>(value);
    }
    // Moves a short group to its full 24-bit position: "TQ==" reads as 0x4D0 and becomes 0x4D0000.
    // "TR==" becomes 0x4D1000 and is refused for its leftover bits.
    group <<= 6 * padding;
    // Bits that padding leaves unused must be zero, so that every byte string has exactly one encoding.
    if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))) return false;
    result.push_back(static_cast<char>(group >> 16));
    if (padding < 2) result.push_back(static_cast<char>((group >> 8) & 0xFF));
    if (padding < 1) result.push_back(static_cast<char>(group & 0xFF));
  }
  *output = std::move(result);
  return true;
}

}  // namespace base
