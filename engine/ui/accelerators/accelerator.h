#pragma once

// A key combination: a key code and the modifiers (ui::EventFlags) held with it. Accelerators order by key code,
// then by modifiers, so they can key an ordered map; the key state, time stamp and shifted character do not
// take part in comparisons.

#include <compare>
#include <cstdint>
#include <optional>

#include "engine/base/time.h"
#include "engine/ui/events/event_constants.h"
#include "engine/ui/events/keycodes/keyboard_codes.h"

namespace ui {

class Accelerator {
 public:
  enum class KeyState { kPressed, kReleased };

  Accelerator() = default;
  Accelerator(KeyboardCode key_code, int32_t modifiers, KeyState key_state = KeyState::kPressed,
              base::TimeTicks time_stamp = base::TimeTicks())
      : key_code_(key_code), modifiers_(modifiers), key_state_(key_state), time_stamp_(time_stamp) {}

  KeyboardCode key_code() const { return key_code_; }
  int32_t modifiers() const { return modifiers_; }
  KeyState key_state() const { return key_state_; }
  base::TimeTicks time_stamp() const { return time_stamp_; }

  // The character the key text stood for when it needs the shift key ("!" for "Shift+1" written as "!").
  const std::optional<char16_t>& shifted_char() const { return shifted_char_; }
  void set_shifted_char(std::optional<char16_t> shifted_char) { shifted_char_ = shifted_char; }

  friend bool operator==(const Accelerator& a, const Accelerator& b) {
    return a.key_code_ == b.key_code_ && a.modifiers_ == b.modifiers_;
  }
  friend std::strong_ordering operator<=>(const Accelerator& a, const Accelerator& b) {
    if (auto order = a.key_code_ <=> b.key_code_; order != 0) return order;
    return a.modifiers_ <=> b.modifiers_;
  }

 private:
  KeyboardCode key_code_ = VKEY_UNKNOWN;
  int32_t modifiers_ = 0;
  KeyState key_state_ = KeyState::kPressed;
  base::TimeTicks time_stamp_;
  std::optional<char16_t> shifted_char_;
};

// The event flags of a key press that matches `accelerator`: its keyboard modifiers.
inline int EventFlagsFromAccelerator(const Accelerator& accelerator) {
  return accelerator.modifiers() & (EF_SHIFT_DOWN | EF_CONTROL_DOWN | EF_ALT_DOWN | EF_COMMAND_DOWN | EF_ALTGR_DOWN);
}

}  // namespace ui
