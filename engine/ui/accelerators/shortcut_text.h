#pragma once

// The text a menu shows beside an item for its accelerator: the held modifiers in the order Ctrl, Alt, Shift,
// Win, AltGr, each followed by "+", then the key's name ("Ctrl+Shift+S", "Alt+F4", "Ctrl+PgDn"). A record
// without a key (the empty accelerator) reads as the empty text.

#include <string>

#include "engine/ui/accelerators/accelerator.h"

namespace ui {

std::u16string GetShortcutText(const Accelerator& accelerator);

}  // namespace ui
