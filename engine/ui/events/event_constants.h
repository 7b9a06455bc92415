#pragma once

// The UI toolkit's event flags: one 32-bit word per input event, keyboard modifiers and mouse buttons.

#include <cstdint>

namespace ui {

enum EventFlags : int32_t {
  EF_NONE = 0,
  EF_IS_SYNTHESIZED = 1 << 0,
  EF_SHIFT_DOWN = 1 << 1,
  EF_CONTROL_DOWN = 1 << 2,
  EF_ALT_DOWN = 1 << 3,
  EF_COMMAND_DOWN = 1 << 4,
  EF_ALTGR_DOWN = 1 << 6,
  EF_IS_REPEAT = 1 << 9,
  EF_LEFT_MOUSE_BUTTON = 1 << 11,
  EF_MIDDLE_MOUSE_BUTTON = 1 << 12,
  EF_RIGHT_MOUSE_BUTTON = 1 << 13,
  EF_BACK_MOUSE_BUTTON = 1 << 14,
  EF_FORWARD_MOUSE_BUTTON = 1 << 15,
};

// Every mouse-button bit.
inline constexpr int32_t kMouseButtonFlags = 0xF800;

}  // namespace ui
