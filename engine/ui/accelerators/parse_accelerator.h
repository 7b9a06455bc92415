#pragma once

// Accelerator texts as scripts write them: modifier words and one key joined by "+", in any ASCII case, with
// white space around the parts ignored:
//
//   ui::Accelerator accelerator;
//   ui::ParseAccelerator("CmdOrCtrl+Shift+Z", &accelerator);   // VKEY_Z with control and shift
//   ui::ParseAccelerator("Alt+!", &accelerator);               // VKEY_1 with alt and shift, shifted '!'
//
// Shift, control, alt, the Windows key (command) and AltGr are modifiers; every other part names the key, the
// last such part winning. A text that is not ASCII is refused with an error log; a text that ends without a key
// (no parts, only modifiers, or a last key part that names no key) is refused with a warning. On refusal the
// accelerator is left as it was.

#include <string_view>

#include "engine/ui/accelerators/accelerator.h"

namespace ui {

inline constexpr char kAcceleratorSeparator = '+';

bool ParseAccelerator(std::string_view text, Accelerator* accelerator);

}  // namespace ui
