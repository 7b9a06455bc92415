/*
 * Runs one table of list style, ordinal and expected marker text through ListMarkerText. A
 * numbering that cannot express an ordinal falls back to decimal: letters do so at 0, Roman
 * numerals at -1 and 4000.
 */
#include "engine/ui/layout/list_marker.h"

#include <gtest/gtest.h>

namespace layout {
namespace {

TEST(ListMarkerTest, NumberingsAndTheirDecimalFallbacks) {
  const struct {
    ListStyleType type;
    // Letters have no zero digit, so 26 is the last single letter, 27 rolls over to aa, and 702 =
    // 26 * 26 + 26 is zz.
    int ordinal;
    const char* text;
  } cases[] = {
      {ListStyleType::kDisc, 1, "\u2022 "},
      {ListStyleType::kCircle, 1, "\u25E6 "},
      {ListStyleType::kSquare, 1, "\u25AA "},
      {ListStyleType::kNone, 1, ""},
      {ListStyleType::kDecimal, 3, "3. "},
      {ListStyleType::kDecimal, -2, "-2. "},
      {ListStyleType::kDecimalLeadingZero, 7, "07. "},
      {ListStyleType::kDecimalLeadingZero, 12, "12. "},
      {ListStyleType::kLowerAlpha, 1, "a. "},
      {ListStyleType::kUpperAlpha, 26, "Z. "},
      {ListStyleType::kLowerAlpha, 27, "aa. "},
      {ListStyleType::kLowerAlpha, 702, "zz. "},
      {ListStyleType::kLowerAlpha, 0, "0. "},
      {ListStyleType::kLowerRoman, 4, "iv. "},
      {ListStyleType::kUpperRoman, 1994, "MCMXCIV. "},
      {ListStyleType::kUpperRoman, 4000, "4000. "},
      {ListStyleType::kLowerRoman, -1, "-1. "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListMarkerText(c.type, c.ordinal), c.text) << static_cast<int>(c.type) << " " << c.ordinal;
  }
}

}  // namespace
}  // namespace layout
