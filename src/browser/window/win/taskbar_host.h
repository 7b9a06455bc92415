#pragma once

// A window's taskbar integration: its thumbnail-toolbar buttons (kept so they can be added again when the
// taskbar is re-created), its overlay icon and its progress bar, written to the system's per-window records.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/gfx/rect.h"
#include "engine/win/taskbar.h"
#include "engine/win/win_types.h"

namespace browser {

class TaskbarHost {
 public:
  struct Button {
    win::ThumbnailButton button;
    std::function<void()> on_click;
  };

  // Replaces the buttons; false when the system refused them (too many, or added already and not re-creatable).
  bool SetThumbarButtons(win::HWND window, std::vector<Button> buttons);
  // Keeps the buttons without their clicks.
  void DropClickHandlers();
  // Adds the kept buttons again after the taskbar was re-created.
  void RestoreThumbarButtons(win::HWND window);
  // The part of the window the taskbar's thumbnail shows (window coordinates); an empty rectangle: the whole
  // window. False for an invalid window.
  bool SetThumbnailRegion(win::HWND window, const gfx::Rect& region);
  bool SetThumbnailText(win::HWND window, const std::string& text);
  // Runs the click of the button with that id; false when there is none.
  bool HandleThumbarButtonEvent(int button_id);

 private:
  std::vector<Button> buttons_;
};

}  // namespace browser
