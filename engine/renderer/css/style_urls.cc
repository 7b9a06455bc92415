#include "engine/renderer/css/style_urls.h"

#include <cstdint>

namespace css {
namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

void AppendUtf8(std::string* out, uint32_t code_point) {
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = 0xFFFD;
  }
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

// Undoes the escape whose backslash stands at `at` (not followed by a line break) into `out`; returns the
// position after it.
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

// The string whose quote stands at `at`: its value into `value` (when given) and the position after it.
// Nullopt when a line break ends it before its closing quote; at the end of the text it ends there.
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
  return i;
}

size_t SkipWhitespace(std::string_view text, size_t i) {
  while (i < text.size() && IsWhitespace(text[i])) ++i;
  return i;
}

// After "url(" at `at`: the reference's URL and the position after its ")", or nullopt when it is none. On
// nullopt `*resume` is where scanning goes on.
std::optional<std::pair<std::string, size_t>> ConsumeUrl(std::string_view text, size_t at, size_t* resume) {
  size_t i = SkipWhitespace(text, at);
  std::string url;
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
    // A function with a string argument: a reference only when the string is all there is.
    const std::optional<size_t> after = ConsumeString(text, i, &url);
    *resume = after.value_or(i + 1);
    if (!after) return std::nullopt;
    const size_t close = SkipWhitespace(text, *after);
    if (close >= text.size() || text[close] != ')') return std::nullopt;
    return std::make_pair(std::move(url), close + 1);
  }
  bool malformed = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ')') {
      if (malformed) break;
      return std::make_pair(std::move(url), i + 1);
    }
    if (IsWhitespace(c)) {
      const size_t close = SkipWhitespace(text, i);
      if (close < text.size() && text[close] == ')' && !malformed) return std::make_pair(std::move(url), close + 1);
      malformed = true;
      i = close;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < text.size() && IsNewline(text[i + 1])) {
        malformed = true;
        ++i;
        continue;
      }
      i = ConsumeEscape(text, i, &url);
      continue;
    }
    if (c == '"' || c == '\'' || c == '(' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) malformed = true;
    url += c;
    ++i;
  }
  // Malformed, or never closed: what is left of it is no reference either.
  *resume = i < text.size() ? i + 1 : i;
  return std::nullopt;
}

void AppendQuoted(std::string* out, std::string_view url) {
  *out += '"';
  for (const char c : url) {
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (c == '\n') {
      *out += "\\a ";
    } else if (c == '\r') {
      *out += "\\d ";
    } else if (c == '\f') {
      *out += "\\c ";
    } else {
      *out += c;
    }
  }
  *out += '"';
}

}  // namespace

std::vector<UrlReference> FindUrlReferences(std::string_view text) {
  std::vector<UrlReference> references;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
    } else if (c == '"' || c == '\'') {
      i = ConsumeString(text, i, nullptr).value_or(i + 1);
    } else if (c == '\\') {
      // An escaped character is part of a name; it never starts a function.
      i += 2;
      while (i < text.size() && IsNameCharacter(text[i])) ++i;
    } else if (IsNameCharacter(c)) {
      const size_t name = i;
      while (i < text.size() && IsNameCharacter(text[i])) ++i;
      const std::string_view word = text.substr(name, i - name);
      const bool is_url = word.size() == 3 && (word[0] | 0x20) == 'u' && (word[1] | 0x20) == 'r' &&
                          (word[2] | 0x20) == 'l' && i < text.size() && text[i] == '(';
      if (!is_url) continue;
      size_t resume = i + 1;
      std::optional<std::pair<std::string, size_t>> url = ConsumeUrl(text, i + 1, &resume);
      if (!url) {
        i = resume;
        continue;
      }
      if (!url->first.empty()) references.push_back({std::move(url->first), name, url->second});
      i = url->second;
    } else {
      ++i;
    }
  }
  return references;
}

std::string ReplaceUrlReferences(std::string_view text, const UrlReplacer& replace) {
  std::string out;
  size_t written = 0;
  for (const UrlReference& reference : FindUrlReferences(text)) {
    const std::optional<std::string> replacement = replace(reference.url);
    if (!replacement) continue;
    out.append(text.substr(written, reference.begin - written));
    out += "url(";
    AppendQuoted(&out, *replacement);
    out += ")";
    written = reference.end;
  }
  out.append(text.substr(written));
  return out;
}

}  // namespace css
