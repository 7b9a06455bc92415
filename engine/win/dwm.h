#pragma once

// The desktop window manager's colourisation colour (0xAARRGGBB), simulated: 0xC40078D7 until the test
// controls change it, which also broadcasts WM_DWMCOLORIZATIONCOLORCHANGED (w: the new colour) to the
// top-level windows, as the system does. The query can be made to fail.

#include "engine/win/win_types.h"

namespace win {

HRESULT DwmGetColorizationColor(DWORD* colorization, BOOL* opaque_blend);

}  // namespace win
