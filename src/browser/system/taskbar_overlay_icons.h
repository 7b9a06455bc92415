#pragma once

// The application's overlay icons on its windows' taskbar buttons: each window's current icon is owned here
// until the next one replaces it, the overlay is removed, or the window is gone (noticed at the next update).
// Main thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/gfx/bitmap.h"
#include "engine/win/win_types.h"

namespace browser {

class TaskbarOverlayIcons {
 public:
  TaskbarOverlayIcons() = default;
  TaskbarOverlayIcons(const TaskbarOverlayIcons&) = delete;
  TaskbarOverlayIcons& operator=(const TaskbarOverlayIcons&) = delete;
  ~TaskbarOverlayIcons();

  // Shows `bitmap` over the window's taskbar button with the accessible `description`; none removes the
  // overlay.
  void Set(win::HWND window, const std::optional<gfx::Bitmap>& bitmap, const std::string& description);
  // Frees the icons of windows that are not in `live_windows`.
  void Forget(const std::vector<win::HWND>& live_windows);

 private:
  std::map<win::HWND, win::HICON> icons_;
};

}  // namespace browser
