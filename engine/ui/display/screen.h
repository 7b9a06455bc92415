#pragma once

// The display service: the machine's displays and the mouse cursor. With no display server here the set of
// displays is virtual: one 1920x1080 display at scale 1 (id 1, its work area 1920x1040 above a 40-pixel
// taskbar) until the simulation's controls
// (ScreenTestControls, test builds only) add, remove or change displays or move the cursor.
//
// Each display is defined in physical pixels (its bounds, its work area) with a device scale factor; its
// device-independent (DIP) bounds follow from those: origin and far edges divided by the scale, enclosing. The
// conversions between the two spaces are made per display, so a point keeps its place relative to the display
// it lies on. Displays of different scales may therefore overlap or leave gaps in DIP space; conversions pick
// their display in physical space, where the layout is exact.
//
// The owner (the main parts) creates the service and installs it for the process:
//
//   auto screen = std::make_unique<display::Screen>();
//   display::Screen::SetScreenInstance(screen.get());
//   ...
//   display::Screen::SetScreenInstance(nullptr);   // before the service goes
//
// Main thread only. Observers hear every change synchronously, from inside it.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/ui/display/display.h"
#include "engine/ui/display/display_observer.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"

namespace display {

class ScreenTestControls;

class Screen {
 public:
  Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen();

  // The installed service; null when none is installed.
  static Screen* Get();
  // Installs `screen` (or, with null, removes the installed one). Installing over another one is a CHECK. The
  // installed service answers the system's questions for the work area of a window's display.
  static void SetScreenInstance(Screen* screen);

  // The cursor in DIPs.
  gfx::Point GetCursorScreenPoint() const;
  gfx::Point GetCursorScreenPointInPixels() const { return cursor_in_pixels_; }

  // Every display, in the order they were added; never empty.
  const std::vector<Display>& GetAllDisplays() const { return displays_; }
  // The display whose physical bounds hold the physical origin (0, 0); the first display when none does.
  const Display& GetPrimaryDisplay() const;
  std::optional<Display> GetDisplayById(int64_t id) const;

  // The display holding the DIP point, else the one nearest to it (Manhattan distance; the earlier display
  // on a tie).
  const Display& GetDisplayNearestPoint(const gfx::Point& point) const;
  // The display sharing the largest area with the DIP rectangle; when none shares any, the display nearest to
  // the rectangle's centre.
  const Display& GetDisplayMatching(const gfx::Rect& rect) const;

  // The same two rules in physical pixels.
  const Display& GetDisplayNearestPointInPixels(const gfx::Point& point) const;
  const Display& GetDisplayMatchingInPixels(const gfx::Rect& rect) const;

  // The display's own bounds and work area in physical pixels.
  gfx::Rect GetBoundsInPixels(const Display& display) const;
  gfx::Rect GetWorkAreaInPixels(const Display& display) const;

  // Conversions relative to `display`: DIP = display's DIP origin + (pixels - native origin) / scale.
  static gfx::PointF PixelsToDip(const Display& display, const gfx::PointF& point);
  // Physical pixels are whole: the scaled point is floored.
  static gfx::Point DipToPixels(const Display& display, const gfx::Point& point);
  // Both enclose the converted rectangle.
  static gfx::Rect PixelsToDip(const Display& display, const gfx::Rect& rect);
  static gfx::Rect DipToPixels(const Display& display, const gfx::Rect& rect);

  void AddObserver(DisplayObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(DisplayObserver* observer) { observers_.RemoveObserver(observer); }

 private:
  friend class ScreenTestControls;

  struct PhysicalLayout {
    gfx::Rect bounds;
    gfx::Rect work_area;
  };

  // A display record for the physical layout and scale.
  static Display MakeDisplay(int64_t id, const PhysicalLayout& layout, float scale, Display::Rotation rotation);

  int64_t AddDisplay(const PhysicalLayout& layout, float scale);
  void RemoveDisplays(const std::vector<int64_t>& ids);
  void UpdateDisplay(int64_t id, const PhysicalLayout& layout, float scale, Display::Rotation rotation);
  void SetCursorScreenPointInPixels(const gfx::Point& point) { cursor_in_pixels_ = point; }

  size_t IndexOf(int64_t id) const;

  // Parallel lists: the records handed out, and each one's physical layout.
  std::vector<Display> displays_;
  std::vector<PhysicalLayout> layouts_;
  int64_t next_id_ = 1;
  gfx::Point cursor_in_pixels_;
  base::ObserverList<DisplayObserver> observers_;
};

}  // namespace display
