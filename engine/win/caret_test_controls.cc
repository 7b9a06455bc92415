/*
 * Replaces the one simulated caret blink time, so the latest call wins; no blinking and a failing
 * query are special values, the latter being 0.
 */
#include "engine/win/caret_test_controls.h"

#include "engine/win/caret.h"
#include "engine/win/caret_internal.h"

namespace win {

void CaretTestControls::SetBlinkTime(UINT milliseconds) { internal::SetCaretBlinkTime(milliseconds); }
void CaretTestControls::SetBlinkInfinite() { internal::SetCaretBlinkTime(kCaretBlinkInfinite); }
void CaretTestControls::SetBlinkQueryFails() { internal::SetCaretBlinkTime(0); }
void CaretTestControls::Reset() { internal::SetCaretBlinkTime(internal::kDefaultCaretBlinkTime); }

}  // namespace win
