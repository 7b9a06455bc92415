/*
 * Collects the addresses of a sheet's leading @import rules in one forward scan, with an index
 * that the helpers advance by reference. Anything that does not read as an import ends the scan,
 * and the addresses gathered so far are returned, so there is no error result.
 */
#include "engine/renderer/css/style_imports.h"

#include "engine/base/strings/string_util.h"

namespace css {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void SkipSpaceAndComments(std::string_view text, size_t& at) {
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (text.substr(at, 2) != "/*") return;
    const size_t end = text.find("*/", at + 2);
    at = end == std::string_view::npos ? text.size() : end + 2;
  }
}

// Needs at <= text.size(), or the unsigned subtraction would wrap. It tests a prefix and not a
// whole word.
bool StartsWithKeyword(std::string_view text, size_t at, std::string_view keyword) {
  return text.size() - at >= keyword.size() &&
         base::EqualsCaseInsensitiveASCII(text.substr(at, keyword.size()), keyword);
}

// A quoted string at `at` (its escapes undone); false when there is none or it does not end.
bool ReadString(std::string_view text, size_t& at, std::string& out) {
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
  const char quote = text[at++];
  while (at < text.size() && text[at] != quote) {
    if (text[at] == '\n') return false;
    // Steps onto the escaped character, so an escaped quote is added to the text instead of ending
    // the string.
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    out += text[at++];
  }
  if (at >= text.size()) return false;
  ++at;
  return true;
}

// The end of the rule at `at`: past its semicolon, strings skipped.
size_t RuleEnd(std::string_view text, size_t at) {
  while (at < text.size() && text[at] != ';') {
    // A semicolon inside quotes does not end the rule; a string that does not end takes the rest
    // of the sheet with it.
    if (text[at] == '"' || text[at] == '\'') {
      std::string ignored;
      if (!ReadString(text, at, ignored)) return text.size();
      continue;
    }
    ++at;
  }
  return at < text.size() ? at + 1 : at;
}

}  // namespace

std::vector<std::string> ImportUrls(std::string_view sheet) {
  std::vector<std::string> urls;
  size_t at = 0;
  SkipSpaceAndComments(sheet, at);
  if (StartsWithKeyword(sheet, at, "@charset")) at = RuleEnd(sheet, at);
  for (;;) {
    SkipSpaceAndComments(sheet, at);
    if (!StartsWithKeyword(sheet, at, "@import")) return urls;
    at += 7;
    // Refuses longer words such as "@imported", which the prefix test lets through.
    if (at < sheet.size() && !IsSpace(sheet[at]) && sheet[at] != '"' && sheet[at] != '\'') return urls;
    SkipSpaceAndComments(sheet, at);
    std::string url;
    if (StartsWithKeyword(sheet, at, "url(")) {
      at += 4;
      SkipSpaceAndComments(sheet, at);
      if (!ReadString(sheet, at, url)) {
        while (at < sheet.size() && sheet[at] != ')' && !IsSpace(sheet[at])) url += sheet[at++];
      }
      SkipSpaceAndComments(sheet, at);
      if (at >= sheet.size() || sheet[at] != ')') return urls;
      ++at;
    } else if (!ReadString(sheet, at, url)) {
      return urls;
    }
    if (!url.empty()) urls.push_back(url);
    // The address has been read by now, so a semicolon inside url(...) does not cut the rule
    // short.
    at = RuleEnd(sheet, at);
  }
}

}  // namespace css
