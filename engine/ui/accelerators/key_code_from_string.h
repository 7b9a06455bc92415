#pragma once

// The one reader of key names, for accelerators and synthetic keyboard events:
//
//   std::optional<char16_t> shifted;
//   ui::KeyCodeFromString("a", &shifted)      -> VKEY_A, no shifted character
//   ui::KeyCodeFromString("!", &shifted)      -> VKEY_1 (0x31), shifted '!'
//   ui::KeyCodeFromString("PageUp", &shifted) -> VKEY_PRIOR
//
// One character is looked up in the US layout's character map (letters in either case); a longer text, in any
// ASCII case, in the named-key table. A text that names no key gives VKEY_UNKNOWN (0) and logs the warning
// kUnknownKeyWarning followed by the text.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ui/events/keycodes/keyboard_codes.h"

namespace ui {

inline constexpr std::string_view kUnknownKeyWarning = "No key code found for key: ";

struct NamedKey {
  std::string_view name;  // lower case
  KeyboardCode key_code;
  char16_t shifted_char;  // 0 when the name does not stand for a shifted character
};

// Sorted by name.
extern const std::array<NamedKey, 80> NamedKeyTable;

// `shifted_char` is set when the text stands for a character that needs the shift key, and reset otherwise.
KeyboardCode KeyCodeFromString(std::string_view text, std::optional<char16_t>* shifted_char);

}  // namespace ui
