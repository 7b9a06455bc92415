#pragma once

// The system's caret settings.

#include "engine/win/win_types.h"

namespace win {

// The caret does not blink.
inline constexpr UINT kCaretBlinkInfinite = 0xFFFFFFFF;

// The time between two blinks of the caret in milliseconds (530 unless the test controls say otherwise);
// kCaretBlinkInfinite when the caret does not blink; 0 when the query failed.
UINT GetCaretBlinkTime();

}  // namespace win
