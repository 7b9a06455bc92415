/*
 * Keeps one owned icon handle per window in step with what the taskbar shows. Set replaces or
 * removes an icon, Forget drops those of vanished windows, and the destructor frees the rest.
 */
#include "src/browser/system/taskbar_overlay_icons.h"

#include <algorithm>

#include "engine/ui/icon_util.h"
#include "engine/win/icon.h"
#include "engine/win/taskbar.h"

namespace browser {

TaskbarOverlayIcons::~TaskbarOverlayIcons() {
  for (const auto& [window, icon] : icons_) win::DestroyIcon(icon);
}

void TaskbarOverlayIcons::Set(win::HWND window, const std::optional<gfx::Bitmap>& bitmap,
                              const std::string& description) {
  win::HICON icon = bitmap ? ui::CreateIconFromBitmap(*bitmap) : nullptr;
  // The taskbar takes the new icon before the old one is freed.
  win::SetOverlayIcon(window, icon, description);
  // This also runs when the new icon is null, which is how removing an overlay frees its handle.
  auto previous = icons_.find(window);
  if (previous != icons_.end()) {
    win::DestroyIcon(previous->second);
    icons_.erase(previous);
  }
  // Null is not stored, so each entry is a handle to destroy.
  if (icon) icons_[window] = icon;
}

void TaskbarOverlayIcons::Forget(const std::vector<win::HWND>& live_windows) {
  for (auto it = icons_.begin(); it != icons_.end();) {
    if (std::find(live_windows.begin(), live_windows.end(), it->first) == live_windows.end()) {
      win::DestroyIcon(it->second);
      // Erasing invalidates `it`; the returned iterator is the next entry.
      it = icons_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace browser
