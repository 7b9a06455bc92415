#pragma once

// The toolkit's check of a window the code could not go on without: a window that was not made stops the
// process, with the system's last error in the message.

#include "engine/win/win_types.h"

namespace ui {

void CheckWindowCreated(win::HWND window, win::DWORD last_error);

}  // namespace ui
