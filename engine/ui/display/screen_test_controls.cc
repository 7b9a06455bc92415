/*
 * Forwards test requests to the private mutators of the Screen it was given, which it does not own
 * and which must outlive its use.
 */
#include "engine/ui/display/screen_test_controls.h"

#include "engine/ui/display/screen.h"

namespace display {

int64_t ScreenTestControls::AddDisplay(const gfx::Rect& bounds_in_pixels, float scale,
                                       std::optional<gfx::Rect> work_area_in_pixels) {
  return screen_->AddDisplay({bounds_in_pixels, work_area_in_pixels.value_or(bounds_in_pixels)}, scale);
}

void ScreenTestControls::RemoveDisplays(const std::vector<int64_t>& ids) { screen_->RemoveDisplays(ids); }

// Nothing carries over from the old state: leaving out the work area makes it the full bounds, and
// leaving out the rotation resets it to k0.
void ScreenTestControls::UpdateDisplay(int64_t id, const gfx::Rect& bounds_in_pixels, float scale,
                                       std::optional<gfx::Rect> work_area_in_pixels, Display::Rotation rotation) {
  screen_->UpdateDisplay(id, {bounds_in_pixels, work_area_in_pixels.value_or(bounds_in_pixels)}, scale, rotation);
}

void ScreenTestControls::SetScaleOfAllDisplays(float scale) {
  // Iterates over a copy, because each update rewrites the service's list and calls observers. The
  // rotation is passed along since UpdateDisplay would otherwise replace it.
  const std::vector<Display> displays = screen_->GetAllDisplays();
  for (const Display& display : displays) {
    screen_->UpdateDisplay(display.id(), {screen_->GetBoundsInPixels(display), screen_->GetWorkAreaInPixels(display)},
                           scale, display.rotation());
  }
}

// Sets the position only; no observer is called.
void ScreenTestControls::MoveCursorInPixels(const gfx::Point& point) { screen_->SetCursorScreenPointInPixels(point); }

}  // namespace display
