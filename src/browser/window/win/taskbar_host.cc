/*
 * Passes a window's thumbnail-toolbar buttons, clip and tooltip to the win:: taskbar calls and
 * routes button clicks back to their callbacks. The last accepted button set stays in buttons_,
 * which both the restore and the click lookup read. Clip and tooltip go straight through and are
 * not kept here.
 */
#include "src/browser/window/win/taskbar_host.h"

#include <optional>
#include <utility>

namespace browser {
namespace {

std::vector<win::ThumbnailButton> Records(const std::vector<TaskbarHost::Button>& buttons) {
  std::vector<win::ThumbnailButton> records;
  for (const TaskbarHost::Button& button : buttons) records.push_back(button.button);
  return records;
}

}  // namespace

bool TaskbarHost::SetThumbarButtons(win::HWND window, std::vector<Button> buttons) {
  const std::vector<win::ThumbnailButton> records = Records(buttons);
  // The system takes the first set with an add and every later set with an update.
  const std::optional<win::TaskbarRecord> record = win::GetTaskbarRecord(window);
  const bool stored = record && record->thumbnail_buttons_added ? win::ThumbBarUpdateButtons(window, records)
                                                                : win::ThumbBarAddButtons(window, records);
  // A refused set leaves the earlier buttons in place, so clicks and a restore still work from
  // them.
  if (stored) buttons_ = std::move(buttons);
  return stored;
}

void TaskbarHost::DropClickHandlers() {
  for (Button& button : buttons_) button.on_click = nullptr;
}

void TaskbarHost::RestoreThumbarButtons(win::HWND window) {
  if (!buttons_.empty()) win::ThumbBarAddButtons(window, Records(buttons_));
}

bool TaskbarHost::SetThumbnailRegion(win::HWND window, const gfx::Rect& region) {
  if (region.IsEmpty()) return win::SetThumbnailClip(window, std::nullopt);
  // RECT holds edges, not sizes: x 10 with width 100 gives left 10 and right 110.
  return win::SetThumbnailClip(window, win::RECT{region.x(), region.y(), region.right(), region.bottom()});
}

bool TaskbarHost::SetThumbnailText(win::HWND window, const std::string& text) {
  return win::SetThumbnailTooltip(window, text);
}

bool TaskbarHost::HandleThumbarButtonEvent(int button_id) {
  for (const Button& button : buttons_) {
    if (static_cast<int>(button.button.id) != button_id) continue;
    // A button whose click was dropped still counts as handled.
    if (button.on_click) button.on_click();
    return true;
  }
  return false;
}

}  // namespace browser
