/*
 * Splits style text into rules and declarations by scanning for delimiters, with no separate token
 * stage. ParseStyleSheet starts ParseRules at depth 0; it cuts the text into a prelude and a
 * block, calls itself for the contents of @media and hands other qualified rules' blocks to
 * ParseDeclarations. Both find their delimiters with FindAtTopLevel, which steps over comments,
 * strings and escapes through SkipOpaque, so a brace or semicolon inside those ends nothing. Clean
 * makes the stored strings, so the result does not point into the input text.
 */
#include "engine/renderer/css/style_sheet.h"

#include <optional>
#include <utility>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/css/css_text.h"

namespace css {

namespace {

// The position after the comment starting at `at` ("/*"), or the end.
size_t SkipComment(std::string_view text, size_t at) {
  const size_t end = text.find("*/", at + 2);
  return end == std::string_view::npos ? text.size() : end + 2;
}

// Moves past what a scan must not look into (comments, strings, escapes); false when `text[i]` is none.
bool SkipOpaque(std::string_view text, size_t& i) {
  const char c = text[i];
  if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
    i = SkipComment(text, i);
    return true;
  }
  if (c == '"' || c == '\'') {
    std::optional<size_t> end = ConsumeString(text, i, nullptr);
    // When ConsumeString finds no end, the rest of the text counts as the string and the scan
    // stops there.
    i = end ? *end : text.size();
    return true;
  }
  if (c == '\\') {
    // Takes the backslash and the byte after it together, so "\{" opens nothing. A backslash that
    // ends the text moves to the end, not past it.
    i = i + 2 <= text.size() ? i + 2 : text.size();
    return true;
  }
  return false;
}

// From `i`, the position of the first of `stops` outside nested brackets, strings and comments, or the end.
size_t FindAtTopLevel(std::string_view text, size_t i, std::string_view stops) {
  int depth = 0;
  while (i < text.size()) {
    if (SkipOpaque(text, i)) continue;
    const char c = text[i];
    // Tested before the depth changes, since a stop may itself be a bracket: looking for "{" must
    // return it, not count it. Looking for ":" in "a(b:c):d" gives 6, as the colon at 3 lies at
    // depth 1.
    if (depth == 0 && stops.find(c) != std::string_view::npos) return i;
    if (c == '(' || c == '[' || c == '{') ++depth;
    // The kinds of bracket are not matched against one another, and a stray closing one at depth 0
    // is passed over, so the depth stays at zero or above.
    if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    ++i;
  }
  return text.size();
}

// The position of the "}" that closes the block whose "{" stands at `open`, or the end.
size_t BlockEnd(std::string_view text, size_t open) {
  const size_t end = FindAtTopLevel(text, open + 1, "}");
  return end;
}

// The text without its comments, trimmed.
std::string Clean(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = SkipComment(text, i);
      out.push_back(' ');
      continue;
    }
    const size_t start = i;
    if (SkipOpaque(text, i)) {
      out.append(text.substr(start, i - start));
      continue;
    }
    out.push_back(text[i++]);
  }
  size_t begin = 0, end = out.size();
  while (begin < end && IsWhitespace(out[begin])) ++begin;
  while (end > begin && IsWhitespace(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

void ParseRules(std::string_view text, const std::string& media, int depth, std::vector<StyleRule>& rules) {
  size_t i = 0;
  while (i < text.size()) {
    i = SkipWhitespace(text, i);
    if (i >= text.size()) break;
    if (text.compare(i, 2, "/*") == 0) {
      i = SkipComment(text, i);
      continue;
    }
    // HTML comment delimiters at the top level of a sheet are ignored.
    if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 3, "-->") == 0) {
      i += text[i] == '<' ? 4 : 3;
      continue;
    }
    // Only an at-rule can end at a ";" without a block. A qualified rule's prelude runs on to its
    // "{", whatever semicolons stand between.
    const size_t prelude_end = FindAtTopLevel(text, i, text[i] == '@' ? ";{" : "{");
    std::string_view prelude = text.substr(i, prelude_end - i);
    if (prelude_end >= text.size()) break;
    if (text[prelude_end] == ';') {
      i = prelude_end + 1;
      continue;
    }
    const size_t block_end = BlockEnd(text, prelude_end);
    std::string_view block = text.substr(prelude_end + 1, block_end - prelude_end - 1);
    // For a block that is never closed, block_end is the text's size: the block is then all that
    // remains, and this step ends the loop.
    i = block_end + 1;
    if (prelude.front() == '@') {
      size_t name_end = 1;
      while (name_end < prelude.size() && IsNameCharacter(prelude[name_end])) ++name_end;
      // The position is already past the block, so going on drops the whole at-rule. Depth counts
      // from 0, so 16 nested @media blocks are read and a 17th is dropped.
      if (base::ToLowerASCII(prelude.substr(1, name_end - 1)) != "media" || depth >= kMaxBlockNesting) continue;
      std::string query = Clean(prelude.substr(name_end));
      if (!media.empty()) query = media + " and " + query;
      ParseRules(block, query, depth + 1, rules);
      continue;
    }
    rules.push_back({Clean(prelude), ParseDeclarations(block), media});
  }
}

}  // namespace

std::vector<Declaration> ParseDeclarations(std::string_view text) {
  std::vector<Declaration> declarations;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = FindAtTopLevel(text, i, ";");
    std::string_view declaration = text.substr(i, end - i);
    i = end + 1;
    // The first top-level colon divides name from value, and later ones stay in the value. A piece
    // without a colon is dropped alone; reading goes on after its ";".
    const size_t colon = FindAtTopLevel(declaration, 0, ":");
    if (colon >= declaration.size()) continue;
    std::string property = Clean(declaration.substr(0, colon));
    std::string value = Clean(declaration.substr(colon + 1));
    if (property.empty()) continue;
    bool important = false;
    // "!important", any case, white space allowed after the "!".
    if (const size_t bang = value.rfind('!'); bang != std::string::npos) {
      // Only the last "!" counts, and "important" must be all that follows it. "red ! IMPORTANT"
      // has it at 4, the rest trims to "important", and the value left is "red".
      std::string rest = base::ToLowerASCII(value.substr(bang + 1));
      size_t start = SkipWhitespace(rest, 0);
      size_t stop = rest.size();
      while (stop > start && IsWhitespace(rest[stop - 1])) --stop;
      if (rest.substr(start, stop - start) == "important") {
        important = true;
        value.erase(bang);
        while (!value.empty() && IsWhitespace(value.back())) value.pop_back();
      }
    }
    // Tested after the "!important" is cut off, so "color: !important" gives no declaration.
    if (value.empty()) continue;
    if (property.compare(0, 2, "--") != 0) property = base::ToLowerASCII(property);
    declarations.push_back({std::move(property), std::move(value), important});
  }
  return declarations;
}

StyleSheet ParseStyleSheet(std::string_view text) {
  StyleSheet sheet;
  ParseRules(text, {}, 0, sheet.rules);
  return sheet;
}

}  // namespace css
