#pragma once

// The text of a list item's marker: a symbol for disc, circle and square, else the item's number in the
// style's numbering followed by a full stop, each with the space that parts it from the item's content.
//
//   ListMarkerText(ListStyleType::kDecimal, 3)     -> "3. "
//   ListMarkerText(ListStyleType::kLowerRoman, 4)  -> "iv. "
//   ListMarkerText(ListStyleType::kNone, 1)        -> ""

#include <string>

#include "engine/ui/layout/style.h"

namespace layout {

// Numberings that cannot show `ordinal` (letters and roman numerals of zero, negatives, roman numerals past
// 3999) show it in decimal.
std::string ListMarkerText(ListStyleType type, int ordinal);

}  // namespace layout
