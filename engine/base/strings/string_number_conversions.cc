/*
 * Converts between numbers and text. The integer parsers, for 8-bit and 16-bit text alike, go
 * through ParseInteger, which writes a best-effort value even when it returns false. Formatting
 * uses std::to_chars, and the 16-bit results are the 8-bit ones widened. The hexadecimal functions
 * work byte by byte, two digits each, and keep what was decoded before a bad pair.
 */
#include "engine/base/strings/string_number_conversions.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <type_traits>

#include "engine/base/strings/string_util.h"

namespace base {
namespace {

// Reads white space, a sign and digits in that order, and sets *output on every way out. Digits
// are range-checked before they are added, so no step overflows. Once a limit is hit, the rest of
// the text is not looked at.
template <typename Int, typename View>
bool ParseInteger(View input, Int* output) {
  using Limits = std::numeric_limits<Int>;
  bool valid = true;
  size_t i = 0;
  // Leading white space makes the result false but does not hide the number behind it.
  while (i < input.size() && IsAsciiWhitespace(input[i])) {
    valid = false;
    ++i;
  }
  bool negative = false;
  if (i < input.size() && (input[i] == '-' || input[i] == '+')) {
    // An unsigned type takes no sign at all, so "+5" ends here with 0 just as "-5" does.
    if constexpr (!std::is_signed_v<Int>) {
      *output = 0;
      return false;
    }
    negative = input[i] == '-';
    ++i;
  }
  if (i == input.size()) {
    *output = 0;
    return false;
  }

  Int value = 0;
  for (; i < input.size(); ++i) {
    const auto c = input[i];
    if (!IsAsciiDigit(c)) {
      *output = value;
      return false;
    }
    const Int digit = static_cast<Int>(c - '0');
    // Negative numbers are built downwards from 0, because the lowest value of a signed type has
    // no positive counterpart. For a 32-bit int at -214748364, the digit 8 gives the bound
    // -2147483640 / 10 = -214748364 and is accepted; the digit 9 gives -214748363, so the result
    // becomes the minimum.
    if (negative) {
      if (value < (Limits::min() + digit) / 10) {
        *output = Limits::min();
        return false;
      }
      value = static_cast<Int>(value * 10 - digit);
    } else {
      // The same test upwards: at 214748364, the digit 7 gives the bound 214748364 and fits, while
      // 8 gives 214748363 and yields the maximum.
      if (value > (Limits::max() - digit) / 10) {
        *output = Limits::max();
        return false;
      }
      value = static_cast<Int>(value * 10 + digit);
    }
  }
  *output = value;
  return valid;
}

template <typename Number>
std::string FormatInteger(Number value) {
  // A 64-bit value needs at most 20 characters, sign included. std::to_chars writes no terminator,
  // so the length comes from result.ptr.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// Copies char by char, which is right for ASCII only: where char is signed, a byte above 0x7F
// would widen to a wrong code unit.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool StringToInt(std::string_view input, int* output) { return ParseInteger(input, output); }
bool StringToInt(std::u16string_view input, int* output) { return ParseInteger(input, output); }
bool StringToUint(std::string_view input, unsigned* output) { return ParseInteger(input, output); }
bool StringToUint(std::u16string_view input, unsigned* output) { return ParseInteger(input, output); }
bool StringToInt64(std::string_view input, int64_t* output) { return ParseInteger(input, output); }
bool StringToInt64(std::u16string_view input, int64_t* output) { return ParseInteger(input, output); }
bool StringToUint64(std::string_view input, uint64_t* output) { return ParseInteger(input, output); }
bool StringToUint64(std::u16string_view input, uint64_t* output) { return ParseInteger(input, output); }

bool StringToDouble(std::string_view input, double* output) {
  *output = 0;
  if (input.empty() || IsAsciiWhitespace(input.front())) return false;
  double value = 0;
  const auto result = std::from_chars(input.data(), input.data() + input.size(), value);
  // Both too large and too small values land here, such as "1e999" and "1e-999". *output stays 0
  // instead of going to a limit as the integer parsers do.
  if (result.ec == std::errc::result_out_of_range) return false;
  if (result.ec != std::errc()) return false;
  *output = value;
  // Text left over after the number makes the result false but keeps the value: "1.5x" stores 1.5.
  return result.ptr == input.data() + input.size();
}

std::string NumberToString(int value) { return FormatInteger(value); }
std::string NumberToString(unsigned value) { return FormatInteger(value); }
std::string NumberToString(long value) { return FormatInteger(value); }
std::string NumberToString(unsigned long value) { return FormatInteger(value); }
std::string NumberToString(long long value) { return FormatInteger(value); }
std::string NumberToString(unsigned long long value) { return FormatInteger(value); }

std::string NumberToString(double value) {
  char buffer[64];
  // Without a format argument std::to_chars picks the shorter of fixed and exponent notation, so
  // 100000.0 becomes "1e+05".
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::u16string NumberToString16(int value) { return Widen(NumberToString(value)); }
std::u16string NumberToString16(unsigned value) { return Widen(NumberToString(value)); }
std::u16string NumberToString16(long value) { return Widen(NumberToString(value)); }
std::u16string NumberToString16(unsigned long value) { return Widen(NumberToString(value)); }
std::u16string NumberToString16(long long value) { return Widen(NumberToString(value)); }
std::u16string NumberToString16(unsigned long long value) { return Widen(NumberToString(value)); }
std::u16string NumberToString16(double value) { return Widen(NumberToString(value)); }

std::string HexEncode(const void* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto* data = static_cast<const unsigned char*>(bytes);
  std::string result(size * 2, '\0');
  for (size_t i = 0; i < size; ++i) {
    result[2 * i] = kDigits[data[i] >> 4];
    result[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  return result;
}

std::string HexEncode(std::string_view bytes) { return HexEncode(bytes.data(), bytes.size()); }

bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output) {
  output->clear();
  output->reserve(input.size() / 2);
  // Stops before an unpaired last digit: "abc" stores 0xAB, and the length test at the end then
  // returns false.
  for (size_t i = 0; i + 1 < input.size(); i += 2) {
    const int high = HexDigitValue(input[i]);
    const int low = HexDigitValue(input[i + 1]);
    if (high < 0 || low < 0) return false;
    output->push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return input.size() % 2 == 0;
}

}  // namespace base
