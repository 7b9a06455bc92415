/*
 * Checks header names and values one byte at a time against HTTP's field grammar and builds
 * weighted Accept-Language values. The functions keep no state and can be called in any order; the
 * validators only answer yes or no and never repair their input.
 */
#include "engine/net/http_util.h"

namespace net {
namespace {

bool IsFieldVisibleCharacter(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would fail both comparisons without
  // this cast.
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x21 && byte <= 0x7E) || byte >= 0x80;
}

}  // namespace

bool HttpUtil::IsTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool HttpUtil::IsValidHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsTokenCharacter(c)) return false;
  }
  return true;
}

bool HttpUtil::IsValidHeaderValue(std::string_view value) {
  if (value.empty()) return true;
  // With blanks refused at both ends, the loop need only admit them inside: "a b" passes, " a" and
  // "a\r\nb" fail.
  if (!IsFieldVisibleCharacter(value.front()) || !IsFieldVisibleCharacter(value.back())) return false;
  for (char c : value) {
    if (c != ' ' && c != '\t' && !IsFieldVisibleCharacter(c)) return false;
  }
  return true;
}

std::string HttpUtil::GenerateAcceptLanguageHeader(std::string_view languages) {
  std::string header;
  // In tenths, so that the weights are exact.
  int quality = 10;
  size_t start = 0;
  // The bound includes size() so that empty input or a trailing comma yields one last empty entry;
  // start then becomes size() + 1 and ends the loop.
  while (start <= languages.size()) {
    size_t end = languages.find(',', start);
    if (end == std::string_view::npos) end = languages.size();
    std::string_view language = languages.substr(start, end - start);
    while (!language.empty() && (language.front() == ' ' || language.front() == '\t')) language.remove_prefix(1);
    while (!language.empty() && (language.back() == ' ' || language.back() == '\t')) language.remove_suffix(1);
    start = end + 1;
    if (language.empty()) continue;
    if (!header.empty()) header += ',';
    header += language;
    if (quality < 10) header += ";q=0." + std::to_string(quality);
    // Reached only for entries that were written, so "fr,,de" still gives de 0.9; from the tenth
    // language on the weight stays 0.1.
    if (quality > 1) --quality;
  }
  return header;
}

}  // namespace net
