/*
 * Converts between colour text and packed 32-bit ARGB. Reading reorders alpha-first hexadecimal
 * text and leaves the parsing to the engine; writing shifts each channel out of the number and
 * prints it as two digits.
 */
#include "src/binding/util/color_util.h"

#include <cstdio>
#include <optional>

#include "engine/renderer/css/color_parser.h"

namespace binding::util {

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "#ARGB" -> "#RGBA", "#AARRGGBB" -> "#RRGGBBAA"; any other text as it is.
std::string MoveAlphaToTheBack(std::string_view text) {
  // The sizes include the "#", so "#RRGGBB" with 7 characters is left alone, while "#80FF0000"
  // becomes "#FF000080". Testing the size first also keeps front() away from an empty text.
  if ((text.size() != 5 && text.size() != 9) || text.front() != '#') return std::string(text);
  for (char c : text.substr(1)) {
    if (!IsHexDigit(c)) return std::string(text);
  }
  size_t alpha_digits = text.size() == 5 ? 1 : 2;
  std::string rotated = "#";
  rotated.append(text.substr(1 + alpha_digits));
  rotated.append(text.substr(1, alpha_digits));
  return rotated;
}

}  // namespace

uint32_t ParseCssColor(std::string_view text) {
  std::optional<uint32_t> color = css::ParseCssColorString(MoveAlphaToTheBack(text));
  return color ? *color : kOpaqueWhite;
}

std::string ColorToRgbHexString(uint32_t color) {
  // Exactly "#", six digits and the terminating null.
  char text[8];
  std::snprintf(text, sizeof(text), "#%02x%02x%02x", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
  return text;
}

std::string ColorToRgbaHexString(uint32_t color, bool with_hash) {
  char text[9];
  std::snprintf(text, sizeof(text), "%02x%02x%02x%02x", (color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF,
                color >> 24);
  return with_hash ? std::string("#") + text : std::string(text);
}

}  // namespace binding::util
