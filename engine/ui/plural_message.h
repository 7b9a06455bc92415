#pragma once

// Localized messages that depend on a count, in the message-format subset the toolkit's strings use:
//
//   {COUNT, plural, =0 {No unread notifications} =1 {1 unread notification} other {# unread notifications}}
//
// The first exact case (=N) equal to the count wins, else the count's plural category (the built-in locale's
// rules: "one" for 1, "other" for everything else), else "other". In the chosen text "#" becomes the count,
// written with the locale's digit grouping ("1,234"). Text outside the braces is kept around the choice; a
// pattern that is not a plural message is returned as it is.

#include <string>
#include <string_view>

namespace ui {

std::u16string FormatPluralMessage(std::u16string_view pattern, int count);

// `count` in decimal with the built-in locale's grouping separators.
std::u16string FormatGroupedNumber(int count);

}  // namespace ui
