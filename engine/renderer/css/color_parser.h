#pragma once

// The engine's parser of CSS colour strings, into 32-bit ARGB (alpha in bits 24-31, then red, green, blue):
//
//   css::ParseCssColorString("rgb(255 0 0 / 50%)")  -> 0x80FF0000
//   css::ParseCssColorString("#0f08")              -> 0x8800FF00
//
// Accepted: hexadecimal forms of 3, 4, 6 and 8 digits after "#" (the alpha digits last), the named colours of
// CSS Color 4 and "transparent", and the functions rgb(), rgba(), hsl() and hsla() in both the comma form and
// the space form with an optional "/ alpha". Names and function names ignore ASCII case; white space around the
// text is ignored. Channels outside their range are clamped; anything else is not a colour (nothing).

#include <cstdint>
#include <optional>
#include <string_view>

namespace css {

std::optional<uint32_t> ParseCssColorString(std::string_view text);

}  // namespace css
