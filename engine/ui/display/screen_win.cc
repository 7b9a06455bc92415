/*
 * Converts between physical and DIP coordinates by choosing a display from the installed Screen
 * and handing it to Screen's conversion functions. A window's rectangle, when it can be read,
 * decides the display; otherwise the argument or a default does.
 */
#include "engine/ui/display/screen_win.h"

#include "engine/ui/display/screen.h"
#include "engine/win/window.h"

namespace display {
namespace {

std::optional<gfx::Rect> WindowRectInPixels(win::HWND window) {
  win::RECT rect;
  // A null window and a failed query look the same to callers, which then use their fallback.
  if (!window || !win::GetWindowRect(window, &rect)) return std::nullopt;
  gfx::Rect result;
  result.SetByBounds(rect.left, rect.top, rect.right, rect.bottom);
  return result;
}

}  // namespace

gfx::PointF ScreenWin::PhysicalToDipPoint(const gfx::PointF& point) {
  const Screen* screen = Screen::Get();
  if (!screen) return point;
  // Flooring serves only to pick the display; the conversion takes the original point.
  return Screen::PixelsToDip(screen->GetDisplayNearestPointInPixels(gfx::ToFlooredPoint(point)), point);
}

gfx::Point ScreenWin::DipToPhysicalPoint(const gfx::Point& point) {
  const Screen* screen = Screen::Get();
  if (!screen) return point;
  return Screen::DipToPixels(screen->GetDisplayNearestPoint(point), point);
}

gfx::Rect ScreenWin::PhysicalToDipRect(win::HWND window, const gfx::Rect& rect) {
  const Screen* screen = Screen::Get();
  if (!screen) return rect;
  const std::optional<gfx::Rect> window_rect = WindowRectInPixels(window);
  // The window's display applies even where the rectangle lies on another one, so one window uses
  // one scale.
  return Screen::PixelsToDip(screen->GetDisplayMatchingInPixels(window_rect.value_or(rect)), rect);
}

gfx::Rect ScreenWin::DipToPhysicalRect(win::HWND window, const gfx::Rect& rect) {
  const Screen* screen = Screen::Get();
  if (!screen) return rect;
  const std::optional<gfx::Rect> window_rect = WindowRectInPixels(window);
  const Display& display =
      window_rect ? screen->GetDisplayMatchingInPixels(*window_rect) : screen->GetDisplayMatching(rect);
  return Screen::DipToPixels(display, rect);
}

float ScreenWin::GetScaleFactorForWindow(win::HWND window) {
  const Screen* screen = Screen::Get();
  const std::optional<gfx::Rect> window_rect = WindowRectInPixels(window);
  if (!screen || !window_rect) return 1;
  return screen->GetDisplayMatchingInPixels(*window_rect).device_scale_factor();
}

Display ScreenWin::GetDisplayNearestWindow(win::HWND window) {
  const Screen* screen = Screen::Get();
  // The placeholder has scale 1 and reports is_valid() as false.
  if (!screen) return Display(Display::kInvalidId, gfx::Rect(1920, 1080));
  const std::optional<gfx::Rect> window_rect = WindowRectInPixels(window);
  return window_rect ? screen->GetDisplayMatchingInPixels(*window_rect) : screen->GetPrimaryDisplay();
}

}  // namespace display
