/*
 * Finds the URLs in a srcset value and can rewrite them in place. SrcsetUrls returns views into
 * the caller's text, and ReplaceSrcsetUrls relies on that to find each URL's offset and copy the
 * text between them unchanged.
 */
#include "engine/renderer/dom/srcset.h"

namespace dom {
namespace {

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

std::vector<std::string_view> SrcsetUrls(std::string_view srcset) {
  std::vector<std::string_view> urls;
  size_t i = 0;
  while (i < srcset.size()) {
    while (i < srcset.size() && (IsWhitespace(srcset[i]) || srcset[i] == ',')) ++i;
    if (i >= srcset.size()) break;
    const size_t start = i;
    while (i < srcset.size() && !IsWhitespace(srcset[i])) ++i;
    size_t end = i;
    // In "a.png, b.png 2x" the first run is "a.png,": the comma is trimmed and ends the candidate,
    // so no descriptors are read.
    if (srcset[end - 1] == ',') {
      while (end > start && srcset[end - 1] == ',') --end;
      if (end > start) urls.push_back(srcset.substr(start, end - start));
      continue;
    }
    urls.push_back(srcset.substr(start, end - start));
    // The descriptors, up to the comma that ends the candidate.
    int parentheses = 0;
    // An unclosed parenthesis makes the rest of the text part of this candidate's descriptors.
    while (i < srcset.size() && !(srcset[i] == ',' && parentheses == 0)) {
      if (srcset[i] == '(') ++parentheses;
      if (srcset[i] == ')' && parentheses > 0) --parentheses;
      ++i;
    }
  }
  return urls;
}

std::string ReplaceSrcsetUrls(std::string_view srcset,
                              const std::function<std::optional<std::string>(std::string_view url)>& replace) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  size_t written = 0;
  for (const std::string_view url : SrcsetUrls(srcset)) {
    const std::optional<std::string> replacement = replace(url);
    // `written` stays put, so a kept URL is copied with the next stretch or the tail.
    if (!replacement) continue;
    const size_t begin = static_cast<size_t>(url.data() - srcset.data());
    out.append(srcset.substr(written, begin - written));
    for (const char c : *replacement) {
      if (IsWhitespace(c) || c == ',') {
        out += '%';
        // High four bits, then low four: a comma, 0x2C, becomes %2C.
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[c & 15];
      } else {
        out += c;
      }
    }
    written = begin + url.size();
  }
  out.append(srcset.substr(written));
  return out;
}

}  // namespace dom
