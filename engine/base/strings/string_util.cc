/*
 * Changes case, compares, trims, checks and joins 8-bit and 16-bit text. Where the logic does not
 * depend on character width, the public overloads call shared templates that take the string or
 * view type as a parameter. Case changes and joins return new strings, while trimming returns a
 * view into the caller's text, which must therefore outlive the result. No state is kept between
 * calls.
 */
#include "engine/base/strings/string_util.h"

#include <algorithm>

#include "engine/base/strings/utf_string_conversions.h"

namespace base {
namespace {

template <typename String, typename View>
String ConvertCase(View text, bool upper) {
  String result(text);
  for (auto& c : result) c = upper ? ToUpperASCII(c) : ToLowerASCII(c);
  return result;
}

// The sizes must be compared first: std::equal is given no end for `b` and would read past a
// shorter one.
template <typename View>
bool EqualsIgnoringCase(View a, View b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) { return ToLowerASCII(x) == ToLowerASCII(y); });
}

template <typename View>
bool Equals(View a, View b, CompareCase compare) {
  return compare == CompareCase::SENSITIVE ? a == b : EqualsIgnoringCase(a, b);
}

// Moves two indexes inwards and copies nothing. " a " ends with begin 1 and end 2. The begin/end
// tests keep text made only of white space from being overrun; it gives an empty view.
template <typename View, typename IsSpace>
View Trim(View input, TrimPositions positions, IsSpace is_space) {
  size_t begin = 0, end = input.size();
  if (positions & TRIM_LEADING) {
    while (begin < end && is_space(input[begin])) ++begin;
  }
  if (positions & TRIM_TRAILING) {
    while (end > begin && is_space(input[end - 1])) --end;
  }
  return input.substr(begin, end - begin);
}

// Puts the separator before each part except the first, so empty parts still show: {"a", "", "b"}
// with "," gives "a,,b". An empty list gives an empty string.
template <typename String, typename Parts, typename View>
String Join(const Parts& parts, View separator) {
  String result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result.append(separator);
    result.append(parts[i]);
  }
  return result;
}

}  // namespace

// Looks at a single UTF-16 code unit. That is enough because no character accepted here needs a
// surrogate pair, and surrogates themselves do not match.
bool IsUnicodeWhitespace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string ToLowerASCII(std::string_view text) { return ConvertCase<std::string>(text, false); }
std::u16string ToLowerASCII(std::u16string_view text) { return ConvertCase<std::u16string>(text, false); }
std::string ToUpperASCII(std::string_view text) { return ConvertCase<std::string>(text, true); }
std::u16string ToUpperASCII(std::u16string_view text) { return ConvertCase<std::u16string>(text, true); }

bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }
bool EqualsCaseInsensitiveASCII(std::u16string_view a, std::u16string_view b) { return EqualsIgnoringCase(a, b); }

// An empty prefix matches any text, even an empty one.
bool StartsWith(std::string_view text, std::string_view prefix, CompareCase compare) {
  return text.size() >= prefix.size() && Equals(text.substr(0, prefix.size()), prefix, compare);
}
bool StartsWith(std::u16string_view text, std::u16string_view prefix, CompareCase compare) {
  return text.size() >= prefix.size() && Equals(text.substr(0, prefix.size()), prefix, compare);
}
bool EndsWith(std::string_view text, std::string_view suffix, CompareCase compare) {
  // The size test must come first: with a longer suffix the subtraction would wrap around and
  // substr would throw. For "file.txt" and ".txt" the tail starts at 8 - 4 = 4.
  return text.size() >= suffix.size() && Equals(text.substr(text.size() - suffix.size()), suffix, compare);
}
bool EndsWith(std::u16string_view text, std::u16string_view suffix, CompareCase compare) {
  return text.size() >= suffix.size() && Equals(text.substr(text.size() - suffix.size()), suffix, compare);
}

std::u16string_view TrimWhitespace(std::u16string_view input, TrimPositions positions) {
  return Trim(input, positions, IsUnicodeWhitespace);
}
std::string_view TrimWhitespaceASCII(std::string_view input, TrimPositions positions) {
  // The template is passed on here, not called, so its character type cannot be deduced and has to
  // be named.
  return Trim(input, positions, IsAsciiWhitespace<char>);
}

bool IsStringASCII(std::string_view text) {
  // Without the cast, a platform with signed char would see bytes from 0x80 up as negative and let
  // them pass.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool IsStringASCII(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

bool IsStringUTF8(std::string_view text) {
  for (size_t index = 0; index < text.size();) {
    char32_t code_point;
    // The loop has no step of its own: it relies on the reader to move `index` past each code
    // point. The code point itself is not used, and empty text counts as valid.
    if (!ReadUTF8CodePoint(text, &index, &code_point)) return false;
  }
  return true;
}

std::string JoinString(const std::vector<std::string>& parts, std::string_view separator) {
  return Join<std::string>(parts, separator);
}
std::string JoinString(const std::vector<std::string_view>& parts, std::string_view separator) {
  return Join<std::string>(parts, separator);
}
std::u16string JoinString(const std::vector<std::u16string>& parts, std::u16string_view separator) {
  return Join<std::u16string>(parts, separator);
}

}  // namespace base
