/*
 * Turns a pattern and a count into text in three steps: find the first braced group, split it into
 * selector and text pairs, then choose one and fill in the number. Parsing works on views into the
 * pattern and copies text only when the result is built. A group that fails to parse gives the
 * pattern back unchanged.
 */
#include "engine/ui/plural_message.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ui {

namespace {

// Both views point into the caller's pattern, so a case is usable only while that text lives.
struct PluralCase {
  std::u16string_view selector;
  std::u16string_view text;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

void SkipSpaces(std::u16string_view text, size_t* position) {
  while (*position < text.size() && IsSpace(text[*position])) ++*position;
}

// The end of the braced group that opens at `open` (one past its closing brace); npos when unbalanced.
size_t EndOfGroup(std::u16string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == u'{') ++depth;
    // The depth drops only on a closing brace, and reaching zero marks the match of the first one.
    // For "{a{b}}" the depth runs 1, 2, 1, 0, giving 6.
    if (text[i] == u'}' && --depth == 0) return i + 1;
  }
  return std::u16string_view::npos;
}

// The cases of a whole group "{NAME, plural, cases}"; nullopt when it is not a plural message.
std::optional<std::vector<PluralCase>> ParseCases(std::u16string_view group) {
  const size_t first_comma = group.find(u',');
  if (first_comma == std::u16string_view::npos) return std::nullopt;
  const size_t second_comma = group.find(u',', first_comma + 1);
  if (second_comma == std::u16string_view::npos) return std::nullopt;
  std::u16string_view kind = group.substr(first_comma + 1, second_comma - first_comma - 1);
  while (!kind.empty() && IsSpace(kind.front())) kind.remove_prefix(1);
  while (!kind.empty() && IsSpace(kind.back())) kind.remove_suffix(1);
  if (kind != u"plural") return std::nullopt;

  std::vector<PluralCase> cases;
  size_t position = second_comma + 1;
  const size_t body_end = group.size() - 1;  // the group's closing brace
  while (true) {
    SkipSpaces(group, &position);
    // A group without cases yields an empty list rather than nullopt, so the message becomes just
    // its surrounding text.
    if (position >= body_end) break;
    const size_t selector_start = position;
    while (position < body_end && !IsSpace(group[position]) && group[position] != u'{') ++position;
    const std::u16string_view selector = group.substr(selector_start, position - selector_start);
    SkipSpaces(group, &position);
    // A selector must be followed by a braced text; otherwise the whole group is rejected, not
    // just this case.
    if (position >= body_end || group[position] != u'{') return std::nullopt;
    const size_t end = EndOfGroup(group, position);
    if (end == std::u16string_view::npos || end > body_end) return std::nullopt;
    // Strips both braces: "{None}" spans 6 characters, so the text starts one in and is 6 - 2 = 4
    // long.
    cases.push_back({selector, group.substr(position + 1, end - position - 2)});
    position = end;
  }
  return cases;
}

std::u16string_view ChooseCase(const std::vector<PluralCase>& cases, int count) {
  const std::u16string_view category = count == 1 ? u"one" : u"other";
  // Exact selectors are compared as text with the ungrouped number: 1234 looks for "=1234", and -1
  // for "=-1".
  std::u16string wanted = u"=";
  for (char c : std::to_string(count)) wanted.push_back(static_cast<char16_t>(c));
  for (const PluralCase& entry : cases) {
    if (entry.selector == wanted) return entry.text;
  }
  for (const PluralCase& entry : cases) {
    if (entry.selector == category) return entry.text;
  }
  // Matters for a count of 1 when the pattern has no "one" case; for other counts the category was
  // already "other".
  for (const PluralCase& entry : cases) {
    if (entry.selector == u"other") return entry.text;
  }
  return {};
}

}  // namespace

std::u16string FormatGroupedNumber(int count) {
  // Widened before negating, because the lowest int has no positive counterpart in int.
  const std::string digits = std::to_string(count < 0 ? -static_cast<int64_t>(count) : static_cast<int64_t>(count));
  std::u16string result;
  if (count < 0) result.push_back(u'-');
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) result.push_back(u',');
    result.push_back(static_cast<char16_t>(digits[i]));
  }
  return result;
}

std::u16string FormatPluralMessage(std::u16string_view pattern, int count) {
  const size_t open = pattern.find(u'{');
  if (open == std::u16string_view::npos) return std::u16string(pattern);
  // Only the first group is expanded; any later one is copied as it stands with the tail.
  const size_t end = EndOfGroup(pattern, open);
  if (end == std::u16string_view::npos) return std::u16string(pattern);
  const std::optional<std::vector<PluralCase>> cases = ParseCases(pattern.substr(open, end - open));
  if (!cases) return std::u16string(pattern);

  std::u16string result(pattern.substr(0, open));
  const std::u16string number = FormatGroupedNumber(count);
  for (char16_t c : ChooseCase(*cases, count)) {
    if (c == u'#') {
      result += number;
    } else {
      result.push_back(c);
    }
  }
  result += pattern.substr(end);
  return result;
}

}  // namespace ui
