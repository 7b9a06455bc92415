/*
 * Reads the pieces of CSS text that have rules of their own, escapes and quoted strings, and
 * writes code points as UTF-8. The reading functions take the whole text and a position and return
 * the position where reading goes on, so callers chain them. ConsumeString passes its escapes to
 * ConsumeEscape, which writes code points through AppendUtf8.
 */
#include "engine/renderer/css/css_text.h"

namespace css {

void AppendUtf8(std::string* out, uint32_t code_point) {
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = 0xFFFD;
  }
  // The size of the code point picks one to four bytes: U+20AC takes the three-byte branch and
  // becomes E2 82 AC.
  if (code_point < 0x80) {
    *out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    *out += static_cast<char>(0xC0 | (code_point >> 6));
    *out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out += static_cast<char>(0xE0 | (code_point >> 12));
    *out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code_point >> 18));
    *out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

size_t ConsumeEscape(std::string_view text, size_t at, std::string* out) {
  size_t i = at + 1;
  if (i >= text.size()) {
    AppendUtf8(out, 0xFFFD);
    return i;
  }
  if (!IsHexDigit(text[i])) {
    *out += text[i];
    return i + 1;
  }
  uint32_t code_point = 0;
  // At most six digits belong to an escape, which also keeps the value within 24 bits. In "\41 b"
  // the digits give 0x41, "A", and the space after them is swallowed.
  for (int digits = 0; digits < 6 && i < text.size() && IsHexDigit(text[i]); ++digits, ++i) {
    const char c = text[i];
    code_point = code_point * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  AppendUtf8(out, code_point);
  // One whitespace ends the escape; a CR LF counts as one.
  if (i < text.size() && IsWhitespace(text[i])) {
    i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
  }
  return i;
}

std::optional<size_t> ConsumeString(std::string_view text, size_t at, std::string* value) {
  const char quote = text[at];
  std::string ignored;
  std::string* out = value ? value : &ignored;
  size_t i = at + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == quote) return i + 1;
    if (IsNewline(c)) return std::nullopt;
    if (c == '\\') {
      // A backslash as the very last character adds nothing to the value, and the string ends with
      // the text.
      if (i + 1 >= text.size()) return i + 1;
      if (IsNewline(text[i + 1])) {
        // A line continued.
        i += text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n' ? 3 : 2;
        continue;
      }
      i = ConsumeEscape(text, i, out);
      continue;
    }
    *out += c;
    ++i;
  }
  // No closing quote was found; the end of the text closes the string and its value so far counts.
  return i;
}

size_t SkipWhitespace(std::string_view text, size_t i) {
  while (i < text.size() && IsWhitespace(text[i])) ++i;
  return i;
}

}  // namespace css
