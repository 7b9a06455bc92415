/*
 * Finds the url() functions of a style text and writes new URLs into some of them, leaving the
 * other bytes alone. FindUrlReferences goes from left to right, steps over comments, strings and
 * whole names, and calls ConsumeUrl once it stands after "url(". ReplaceUrlReferences relies on
 * the references coming in ascending order without overlap, because it copies the text between
 * them by their offsets.
 */
#include "engine/renderer/css/style_urls.h"

#include <cstdint>

#include "engine/renderer/css/css_text.h"

namespace css {
namespace {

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
    // Something besides the string stands in the parentheses. `*resume` is already after the
    // string, so the scan goes on with the remaining arguments.
    if (close >= text.size() || text[close] != ')') return std::nullopt;
    return std::make_pair(std::move(url), close + 1);
  }
  // A malformed URL is still read up to its ")", so that its pieces are not scanned as style text
  // of their own.
  bool malformed = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ')') {
      if (malformed) break;
      return std::make_pair(std::move(url), i + 1);
    }
    if (IsWhitespace(c)) {
      const size_t close = SkipWhitespace(text, i);
      // White space may stand before the ")" but not inside: "url( a.png )" gives "a.png", while
      // "url(a b)" is malformed.
      if (close < text.size() && text[close] == ')' && !malformed) return std::make_pair(std::move(url), close + 1);
      malformed = true;
      i = close;
      continue;
    }
    if (c == '\\') {
      // A backslash before a line break is no escape. Only the backslash is passed here; the line
      // break is left to the next round.
      if (i + 1 < text.size() && IsNewline(text[i + 1])) {
        malformed = true;
        ++i;
        continue;
      }
      i = ConsumeEscape(text, i, &url);
      continue;
    }
    // The cast keeps bytes of 0x80 and above, as UTF-8 text has them, from comparing below 0x20
    // where char is signed.
    if (c == '"' || c == '\'' || c == '(' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) malformed = true;
    url += c;
    ++i;
  }
  // Malformed, or never closed: what is left of it is no reference either.
  *resume = i < text.size() ? i + 1 : i;
  return std::nullopt;
}

// A line break is written as a hex escape whose closing space belongs to it: without the space, a
// line feed before "b" would become "\ab" and read back as one other character.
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
      // For a string without an end only its quote is skipped, and what follows is scanned as
      // usual.
      i = ConsumeString(text, i, nullptr).value_or(i + 1);
    } else if (c == '\\') {
      // An escaped character is part of a name; it never starts a function.
      i += 2;
      while (i < text.size() && IsNameCharacter(text[i])) ++i;
    } else if (IsNameCharacter(c)) {
      // The name is taken whole before it is compared, so the end of "curl(" does not pass for
      // "url(".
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
      // An empty URL is left out of the list, yet the scan still moves past its function.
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
    // `written` stays where it was, so a kept reference is copied later as part of the text before
    // the next replacement or of the tail.
    if (!replacement) continue;
    // With "a:url(x);b" and "y" for "x", the reference spans 2 to 8: "a:" is copied, url("y")
    // written, and ";b" follows from 8.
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
