#pragma once

// What the test controls change in the simulated caret settings. Internal to engine/win.

#include "engine/win/win_types.h"

namespace win::internal {

inline constexpr UINT kDefaultCaretBlinkTime = 530;

// `blink_time` is what GetCaretBlinkTime answers from now on.
void SetCaretBlinkTime(UINT blink_time);

}  // namespace win::internal
