/*
 * Turns the features text of window.open into bounds plus flags saying which of the four values
 * were given. A single index moves forward through the text, cutting out one name and value per
 * pass, and LeadingInteger decides whether the value counts. The untouched text is kept in the
 * result as well.
 */
#include "engine/content/browser/window_features_parser.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace content {
namespace {

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The integer the value starts with, saturated to 32 bits.
std::optional<int> LeadingInteger(std::string_view value) {
  size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  // A lone sign or a value such as "px" has no leading digit and gives nothing, whereas "300px"
  // gives 300.
  if (i == value.size() || value[i] < '0' || value[i] > '9') return std::nullopt;
  int64_t number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10 + (value[i] - '0');
    // Capping after each digit keeps the next multiplication well inside 64 bits, however long the
    // text. "-99999999999" therefore ends as -2147483647.
    if (number > std::numeric_limits<int>::max()) number = std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -number : number);
}

}  // namespace

WindowFeatures ParseWindowFeatures(std::string_view features) {
  WindowFeatures result;
  result.raw_features = std::string(features);
  size_t i = 0;
  while (i < features.size()) {
    while (i < features.size() && IsSeparator(features[i])) ++i;
    const size_t name_start = i;
    while (i < features.size() && !IsSeparator(features[i]) && features[i] != '=') ++i;
    const std::string name = Lower(features.substr(name_start, i - name_start));
    while (i < features.size() && (features[i] == ' ' || features[i] == '\t')) ++i;
    std::string_view value;
    // Blanks may surround the sign, as in "left = 10". In "popup width=300" the blank after
    // "popup" leads to "w" instead, so "popup" gets an empty value and the next pass starts at
    // "width".
    if (i < features.size() && features[i] == '=') {
      ++i;
      while (i < features.size() && (features[i] == ' ' || features[i] == '\t')) ++i;
      const size_t value_start = i;
      while (i < features.size() && !IsSeparator(features[i])) ++i;
      value = features.substr(value_start, i - value_start);
    }
    const std::optional<int> number = LeadingInteger(value);
    if (name.empty() || !number) continue;
    if (name == "left" || name == "screenx") {
      result.bounds.set_x(*number);
      result.has_x = true;
    } else if (name == "top" || name == "screeny") {
      result.bounds.set_y(*number);
      result.has_y = true;
    } else if (name == "width" || name == "innerwidth") {
      result.bounds.set_width(*number);
      result.has_width = true;
    } else if (name == "height" || name == "innerheight") {
      result.bounds.set_height(*number);
      result.has_height = true;
    }
  }
  return result;
}

}  // namespace content
