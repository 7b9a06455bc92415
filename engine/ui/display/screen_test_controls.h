#pragma once

// The controls of the virtual display set, for tests (test builds only). Every change notifies the service's
// observers as a real configuration change would.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/display/display.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"

namespace display {

class Screen;

class ScreenTestControls {
 public:
  explicit ScreenTestControls(Screen* screen) : screen_(screen) {}

  // Adds a display with these physical bounds (and work area, the whole bounds when absent); returns its id.
  int64_t AddDisplay(const gfx::Rect& bounds_in_pixels, float scale,
                     std::optional<gfx::Rect> work_area_in_pixels = std::nullopt);
  // Removes the displays with these ids at once (one notification); removing the last display is a CHECK.
  void RemoveDisplays(const std::vector<int64_t>& ids);
  // Gives the display new physical bounds, work area, scale and rotation; observers hear which metrics changed.
  void UpdateDisplay(int64_t id, const gfx::Rect& bounds_in_pixels, float scale,
                     std::optional<gfx::Rect> work_area_in_pixels = std::nullopt,
                     Display::Rotation rotation = Display::Rotation::k0);
  // Sets every display's scale, keeping their physical layouts.
  void SetScaleOfAllDisplays(float scale);
  void MoveCursorInPixels(const gfx::Point& point);

 private:
  Screen* screen_;
};

}  // namespace display
