#pragma once

// The Windows side of the display service: conversions between physical screen pixels and device-independent
// pixels (DIPs) for windows. Each conversion picks one display and converts relative to it (display::Screen):
//
//   points                 the display under the point (or nearest to it), in the point's own space
//   rectangles, window     the display that best matches the window's rectangle
//   rectangles, no window  the display that best matches the rectangle itself, in its own space
//
// Without an installed display service every conversion is the identity at scale 1.

#include "engine/ui/display/display.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/win/win_types.h"

namespace display {

class ScreenWin {
 public:
  ScreenWin() = delete;

  // Fractions are kept.
  static gfx::PointF PhysicalToDipPoint(const gfx::PointF& point);
  // Physical pixels are whole: floored.
  static gfx::Point DipToPhysicalPoint(const gfx::Point& point);
  static gfx::Rect PhysicalToDipRect(win::HWND window, const gfx::Rect& rect);
  static gfx::Rect DipToPhysicalRect(win::HWND window, const gfx::Rect& rect);
  // The scale of the display the window is on; 1 without a window or a display service.
  static float GetScaleFactorForWindow(win::HWND window);
  // The display that best matches the window's rectangle; the primary display for an invalid window.
  static Display GetDisplayNearestWindow(win::HWND window);
};

}  // namespace display
