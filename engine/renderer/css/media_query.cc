/*
 * Decides whether a media query list holds for the environment the caller passes in. The list is
 * cut at its commas and the first query that matches settles it. A query is put in lower case and
 * read from left to right, its media words and its features in parentheses all having to hold. No
 * state is kept between calls.
 */
#include "engine/renderer/css/media_query.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/css/css_text.h"

namespace css {

namespace {

std::string Trim(std::string_view text) {
  size_t begin = SkipWhitespace(text, 0), end = text.size();
  while (end > begin && IsWhitespace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// A length in CSS pixels or a resolution in dppx, by unit.
std::optional<double> FeatureNumber(const std::string& text, bool resolution) {
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  // Whatever follows the number is the unit, so white space between the two is tolerated.
  const std::string unit = Trim(end);
  if (resolution) {
    if (unit == "dppx" || unit == "x") return number;
    // Resolutions are compared in dots per CSS pixel, 96 to the inch: 192dpi is 2.
    if (unit == "dpi") return number / 96;
    if (unit == "dpcm") return number * 2.54 / 96;
    return std::nullopt;
  }
  if (unit == "px" || (unit.empty() && number == 0)) return number;
  // Both units count from a fixed 16 pixels, not from a font size of the page: 40em is 640.
  if (unit == "em" || unit == "rem") return number * 16;
  return std::nullopt;
}

// Expects lower case text without its parentheses; MatchesQuery sees to both.
bool MatchesFeature(const std::string& feature, const MediaEnvironment& environment) {
  const size_t colon = feature.find(':');
  const std::string name = Trim(feature.substr(0, colon));
  const std::string value = colon == std::string::npos ? std::string() : Trim(feature.substr(colon + 1));
  if (name == "prefers-color-scheme") return value == (environment.dark ? "dark" : "light");
  if (name == "orientation") {
    // A square viewport counts as portrait.
    return value == (environment.height >= environment.width ? "portrait" : "landscape");
  }
  std::string base = name;
  // 1 for "min-", -1 for "max-", 0 for an exact match; the prefix is cut off so that the three
  // share one lookup.
  int comparison = 0;
  if (base.rfind("min-", 0) == 0) {
    comparison = 1;
    base = base.substr(4);
  } else if (base.rfind("max-", 0) == 0) {
    comparison = -1;
    base = base.substr(4);
  }
  double actual = 0;
  bool resolution = false;
  if (base == "width") {
    actual = environment.width;
  } else if (base == "height") {
    actual = environment.height;
  } else if (base == "resolution") {
    actual = environment.resolution;
    resolution = true;
  } else {
    return false;
  }
  // A feature without a value asks whether it is non-zero: "(width)" holds for a width of 800.
  // With a prefix it has nothing to compare and fails.
  if (colon == std::string::npos) return comparison == 0 && actual != 0;
  std::optional<double> wanted = FeatureNumber(value, resolution);
  if (!wanted) return false;
  if (comparison > 0) return actual >= *wanted;
  if (comparison < 0) return actual <= *wanted;
  return actual == *wanted;
}

bool MatchesQuery(const std::string& query, const MediaEnvironment& environment) {
  std::string rest = base::ToLowerASCII(Trim(query));
  bool negate = false;
  if (rest.rfind("not ", 0) == 0) {
    negate = true;
    rest = Trim(rest.substr(4));
  } else if (rest.rfind("only ", 0) == 0) {
    rest = Trim(rest.substr(5));
  }
  bool matches = true;
  size_t i = 0;
  while (i < rest.size()) {
    i = SkipWhitespace(rest, i);
    if (i >= rest.size()) break;
    if (rest[i] == '(') {
      const size_t close = rest.find(')', i);
      if (close == std::string::npos) return false;
      // A mismatch does not end the loop, so a later unknown word can still reject the whole
      // query.
      matches = matches && MatchesFeature(rest.substr(i + 1, close - i - 1), environment);
      i = close + 1;
      continue;
    }
    size_t end = i;
    while (end < rest.size() && !IsWhitespace(rest[end]) && rest[end] != '(') ++end;
    const std::string word = rest.substr(i, end - i);
    i = end;
    if (word == "and") continue;
    if (word == "all") continue;
    if (word == "screen") {
      matches = matches && !environment.print;
    } else if (word == "print") {
      matches = matches && environment.print;
    } else {
      // Leaves at once, past the negation below, so an unknown media type does not match after
      // "not" either.
      return false;
    }
  }
  return negate ? !matches : matches;
}

}  // namespace

bool MatchesMediaQueryList(std::string_view list, const MediaEnvironment& environment) {
  if (Trim(list).empty()) return true;
  size_t start = 0;
  // The last query sets `start` to one past the size, which ends the loop.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    if (MatchesQuery(std::string(list.substr(start, comma - start)), environment)) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace css
