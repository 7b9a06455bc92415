#pragma once

// Physical keys and their meanings as the W3C UI Events name them, on a US keyboard layout:
//
//   ui::DomCode code = ui::UsLayoutKeyboardCodeToDomCode(ui::VKEY_A);   // "KeyA"
//   ui::DomKey key;
//   ui::DomCodeToUsLayoutDomKey(code, ui::EF_SHIFT_DOWN, &key);         // the character 'A'
//   ui::DomKeyToKeyString(ui::DomKey::Named("Enter"))                   // "Enter"
//
// A DomCode is the key's place on the keyboard (its "code" text); a DomKey is either one character or a named
// key such as "Enter" or "F1" (its "key" text).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/events/keycodes/keyboard_codes.h"

namespace ui {

// An index into the layout's table of physical keys; kNone for no key.
enum class DomCode : uint16_t { kNone = 0 };

class DomKey {
 public:
  // No key.
  constexpr DomKey() = default;
  static constexpr DomKey FromCharacter(char32_t character) { return DomKey(character, nullptr); }
  // `name` must outlive the key (a literal).
  static constexpr DomKey Named(const char* name) { return DomKey(0, name); }

  bool is_valid() const { return character_ != 0 || name_ != nullptr; }
  bool IsCharacter() const { return character_ != 0; }
  char32_t ToCharacter() const { return character_; }
  // Null for a character or no key.
  const char* name() const { return name_; }

  friend bool operator==(const DomKey& a, const DomKey& b) {
    return a.character_ == b.character_ && std::string_view(a.name_ ? a.name_ : "") == (b.name_ ? b.name_ : "");
  }

 private:
  constexpr DomKey(char32_t character, const char* name) : character_(character), name_(name) {}

  char32_t character_ = 0;
  const char* name_ = nullptr;
};

// kNone for a key code the layout has no key for.
DomCode UsLayoutKeyboardCodeToDomCode(KeyboardCode key_code);
// The key that `code` gives with `event_flags` (ui::EventFlags; shift picks the shifted character). False, with
// `key` unchanged, for kNone.
bool DomCodeToUsLayoutDomKey(DomCode code, int32_t event_flags, DomKey* key);

// "KeyA", "Enter", ...; "" for kNone.
std::string DomCodeToCodeString(DomCode code);
// The character in UTF-8 or the key's name; "" for no key.
std::string DomKeyToKeyString(DomKey key);

}  // namespace ui
