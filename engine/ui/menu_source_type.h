#pragma once

// How a context menu was asked for.

#include <cstdint>

namespace ui {

enum class MenuSourceType : int32_t {
  kNone = 0,
  kMouse = 1,
  kKeyboard = 2,
  kTouch = 3,
  kTouchEditMenu = 4,
  kLongPress = 5,
  kLongTap = 6,
  kTouchHandle = 7,
  kStylus = 8,
  kAdjustSelection = 9,
  kAdjustSelectionReset = 10,
  kMaxValue = kAdjustSelectionReset,
};

}  // namespace ui
