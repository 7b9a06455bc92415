#pragma once

// Small text helpers for 8-bit and 16-bit strings. The ASCII helpers touch ASCII letters only; every other
// byte or code unit passes unchanged, so UTF-8 text stays valid.

#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class CompareCase { SENSITIVE, INSENSITIVE_ASCII };

enum TrimPositions {
  TRIM_NONE = 0,
  TRIM_LEADING = 1 << 0,
  TRIM_TRAILING = 1 << 1,
  TRIM_ALL = TRIM_LEADING | TRIM_TRAILING,
};

template <typename Char>
constexpr bool IsAsciiWhitespace(Char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
template <typename Char>
constexpr bool IsAsciiDigit(Char c) {
  return c >= '0' && c <= '9';
}
constexpr char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char16_t ToLowerASCII(char16_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + ('a' - 'A')) : c;
}
constexpr char ToUpperASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }
constexpr char16_t ToUpperASCII(char16_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - ('a' - 'A')) : c;
}

// The White_Space characters of Unicode that fit in one UTF-16 unit (all of them do).
bool IsUnicodeWhitespace(char16_t c);

std::string ToLowerASCII(std::string_view text);
std::u16string ToLowerASCII(std::u16string_view text);
std::string ToUpperASCII(std::string_view text);
std::u16string ToUpperASCII(std::u16string_view text);

bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b);
bool EqualsCaseInsensitiveASCII(std::u16string_view a, std::u16string_view b);

bool StartsWith(std::string_view text, std::string_view prefix, CompareCase compare = CompareCase::SENSITIVE);
bool StartsWith(std::u16string_view text, std::u16string_view prefix, CompareCase compare = CompareCase::SENSITIVE);
bool EndsWith(std::string_view text, std::string_view suffix, CompareCase compare = CompareCase::SENSITIVE);
bool EndsWith(std::u16string_view text, std::u16string_view suffix, CompareCase compare = CompareCase::SENSITIVE);

// Views into `input` without the chosen ends' white space: Unicode white space for 16-bit text, ASCII white
// space for 8-bit text.
std::u16string_view TrimWhitespace(std::u16string_view input, TrimPositions positions);
std::string_view TrimWhitespaceASCII(std::string_view input, TrimPositions positions);

bool IsStringASCII(std::string_view text);
bool IsStringASCII(std::u16string_view text);
// True when `text` is well-formed UTF-8 (see utf_string_conversions.h for what counts as ill-formed).
bool IsStringUTF8(std::string_view text);

std::string JoinString(const std::vector<std::string>& parts, std::string_view separator);
std::string JoinString(const std::vector<std::string_view>& parts, std::string_view separator);
std::u16string JoinString(const std::vector<std::u16string>& parts, std::u16string_view separator);

}  // namespace base
