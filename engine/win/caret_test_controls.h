#pragma once

// The user's caret settings, for tests (test builds only).

#include "engine/win/win_types.h"

namespace win {

class CaretTestControls {
 public:
  CaretTestControls() = delete;

  // The caret blinks every `milliseconds`.
  static void SetBlinkTime(UINT milliseconds);
  // The caret does not blink.
  static void SetBlinkInfinite();
  // Asking for the blink time fails.
  static void SetBlinkQueryFails();
  // Back to the system's 530 ms.
  static void Reset();
};

}  // namespace win
