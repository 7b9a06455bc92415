#pragma once

// Colours as scripts write them (CSS colour strings) and as they get them back (hexadecimal text).
//
// Scripts write an alpha digit first ("#ARGB", "#AARRGGBB"), CSS last: ParseCssColor moves the alpha digits of
// those two forms to the back before the engine's parser reads the text. A text the parser refuses gives
// opaque white (0xFFFFFFFF).

#include <cstdint>
#include <string>
#include <string_view>

namespace binding::util {

// 32-bit ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
uint32_t ParseCssColor(std::string_view text);

// "#rrggbb", lower-case digits.
std::string ColorToRgbHexString(uint32_t color);
// "rrggbbaa" (lower-case digits), with a "#" in front when `with_hash`.
std::string ColorToRgbaHexString(uint32_t color, bool with_hash);

}  // namespace binding::util
