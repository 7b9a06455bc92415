#pragma once

// The pieces of CSS text that every reader of style text shares: its character classes, its escapes and its
// strings, as the CSS syntax reads them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace css {

inline bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
inline bool IsNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// A letter, a digit, "-", "_" or any byte of a non-ASCII character.
inline bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Appends the code point in UTF-8; zero, surrogates and values past the last code point become U+FFFD.
void AppendUtf8(std::string* out, uint32_t code_point);

// Undoes the escape whose backslash stands at `at` (not followed by a line break) into `out`; returns the
// position after it.
size_t ConsumeEscape(std::string_view text, size_t at, std::string* out);

// The string whose quote stands at `at`: its value into `value` (when given) and the position after it.
// Nullopt when a line break ends it before its closing quote; at the end of the text it ends there.
std::optional<size_t> ConsumeString(std::string_view text, size_t at, std::string* value);

size_t SkipWhitespace(std::string_view text, size_t i);

}  // namespace css
