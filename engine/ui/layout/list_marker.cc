/*
 * Turns a list style and an item's number into marker text. Symbols come straight from the switch,
 * while letters and numerals are built by two helpers whose ranges ListMarkerText checks first. A
 * number its style cannot express breaks out of the switch and ends as plain decimal.
 */
#include "engine/ui/layout/list_marker.h"

#include <array>
#include <string>
#include <utility>

namespace layout {

namespace {

// Counts in base 26 without a zero digit, last letter first, hence the n - 1 in both the digit and
// the division: 28 gives 'b' and leaves 1, which gives 'a', so the result is "ab". Zero or less
// would give an empty string.
std::string Alphabetic(int ordinal, char first) {
  std::string letters;
  for (int n = ordinal; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>(first + (n - 1) % 26));
  return letters;
}

std::string Roman(int ordinal, bool upper) {
  // Values must stay in descending order with the subtractive pairs among them: taking the largest
  // that fits turns 1994 into m, cm, xc, iv.
  static constexpr std::array<std::pair<int, const char*>, 13> kNumerals = {{{1000, "m"},
                                                                             {900, "cm"},
                                                                             {500, "d"},
                                                                             {400, "cd"},
                                                                             {100, "c"},
                                                                             {90, "xc"},
                                                                             {50, "l"},
                                                                             {40, "xl"},
                                                                             {10, "x"},
                                                                             {9, "ix"},
                                                                             {5, "v"},
                                                                             {4, "iv"},
                                                                             {1, "i"}}};
  std::string text;
  for (const auto& [value, numeral] : kNumerals) {
    for (; ordinal >= value; ordinal -= value) text.append(numeral);
  }
  if (upper) {
    for (char& c : text) c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string ListMarkerText(ListStyleType type, int ordinal) {
  switch (type) {
    case ListStyleType::kNone:
      return "";
    case ListStyleType::kDisc:
      return "\u2022 ";
    case ListStyleType::kCircle:
      return "\u25E6 ";
    case ListStyleType::kSquare:
      return "\u25AA ";
    case ListStyleType::kDecimalLeadingZero:
      // Only a single digit is padded: 7 gives "07. ", while 12 and -3 go on to the plain decimal
      // below.
      if (ordinal >= 0 && ordinal < 10) return "0" + std::to_string(ordinal) + ". ";
      break;
    case ListStyleType::kLowerAlpha:
    case ListStyleType::kUpperAlpha:
      if (ordinal > 0) return Alphabetic(ordinal, type == ListStyleType::kLowerAlpha ? 'a' : 'A') + ". ";
      break;
    case ListStyleType::kLowerRoman:
    case ListStyleType::kUpperRoman:
      if (ordinal > 0 && ordinal < 4000) return Roman(ordinal, type == ListStyleType::kUpperRoman) + ". ";
      break;
    case ListStyleType::kDecimal:
      break;
  }
  return std::to_string(ordinal) + ". ";
}

}  // namespace layout
