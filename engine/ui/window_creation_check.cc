/*
 * Stops the process on a null window handle, reporting the error code passed in.
 */
#include "engine/ui/window_creation_check.h"

#include "engine/base/logging.h"

namespace ui {

void CheckWindowCreated(win::HWND window, win::DWORD last_error) {
  CHECK(window) << "a window could not be created (last error " << last_error << ")";
}

}  // namespace ui
