/*
 * Keeps the list of displays and answers which one a point or rectangle belongs to, in DIPs or in
 * physical pixels. Each display is stored twice at the same index: its exact pixel layout, and the
 * DIP record that MakeDisplay derives from it. Adding, removing and updating change both lists
 * first and notify observers afterwards, so observers can query the new state. Installing an
 * instance also registers callbacks through which the window system reads monitors and work areas.
 */
#include "engine/ui/display/screen.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/base/logging.h"
#include "engine/base/numerics/clamped_math.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/gfx/rect_f.h"
#include "engine/win/monitor.h"
#include "engine/win/window.h"

namespace display {
namespace {

// Not owned: whoever installs the service must uninstall it before destroying it.
Screen* g_screen = nullptr;

// A 1920x1080 display with a 40-pixel taskbar along its bottom edge.
const gfx::Rect kDefaultBoundsInPixels(0, 0, 1920, 1080);
const gfx::Rect kDefaultWorkAreaInPixels(0, 0, 1920, 1040);

// Widening one operand first makes the multiplication 64-bit; 65536 x 65536 would overflow an int.
int64_t Area(const gfx::Rect& rect) { return int64_t{rect.width()} * rect.height(); }

// The index of the rectangle holding `point`, else of the nearest one; the earlier one on a tie.
template <typename RectOf>
size_t NearestToPoint(size_t count, RectOf rect_of, const gfx::Point& point) {
  // With a count of 0 this still returns 0, so callers need a non-empty list to index.
  size_t best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < count; ++i) {
    const int distance = rect_of(i).ManhattanDistanceToPoint(point);
    // The strict comparison is what lets the earlier display win a tie.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

template <typename RectOf>
size_t Matching(size_t count, RectOf rect_of, const gfx::Rect& rect) {
  // The count serves as "no match". Only an area above 0 replaces it, so an empty or off-screen
  // rectangle falls through to the centre point. A window spanning x 1800 to 2000 over displays
  // that meet at 1920 shares 120 columns with the left one and 80 with the right, so the left
  // wins.
  size_t best = count;
  int64_t best_area = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t area = Area(gfx::IntersectRects(rect_of(i), rect));
    if (area > best_area) {
      best = i;
      best_area = area;
    }
  }
  return best < count ? best : NearestToPoint(count, rect_of, rect.CenterPoint());
}

}  // namespace

// Establishes the rule that the list is never empty, which the lookups and GetPrimaryDisplay()
// depend on.
Screen::Screen() { AddDisplay({kDefaultBoundsInPixels, kDefaultWorkAreaInPixels}, 1); }

// The installed callbacks hold a raw pointer to this object, so it must not go away while they are
// registered.
Screen::~Screen() { CHECK_NE(g_screen, this) << "the display service is destroyed while it is installed"; }

Screen* Screen::Get() { return g_screen; }

void Screen::SetScreenInstance(Screen* screen) {
  DCHECK_ON_MAIN_THREAD();
  // Null is accepted at any time. Replacing a service takes two calls, null first, and even
  // installing the same one again fails.
  CHECK(!screen || !g_screen) << "a display service is installed already";
  g_screen = screen;
  if (!screen) {
    win::SetWorkAreaProvider(nullptr);
    win::SetMonitorProvider(nullptr);
    return;
  }
  // The system maximizes windows into the work area of their display.
  win::SetWorkAreaProvider([screen](const win::RECT& window_rect) {
    // Works in physical pixels throughout, so no DIP rounding reaches the window system.
    gfx::Rect rect;
    rect.SetByBounds(window_rect.left, window_rect.top, window_rect.right, window_rect.bottom);
    const gfx::Rect work_area = screen->GetWorkAreaInPixels(screen->GetDisplayMatchingInPixels(rect));
    return win::RECT{work_area.x(), work_area.y(), work_area.right(), work_area.bottom()};
  });
  // The system's monitors are the displays, in the same order.
  win::SetMonitorProvider([screen] {
    // Built anew on each call, so displays added, changed or removed after installation are
    // reflected.
    std::vector<win::SimulatedMonitor> monitors;
    for (const Display& display : screen->GetAllDisplays()) {
      const gfx::Rect bounds = screen->GetBoundsInPixels(display);
      const gfx::Rect work = screen->GetWorkAreaInPixels(display);
      monitors.push_back({win::RECT{bounds.x(), bounds.y(), bounds.right(), bounds.bottom()},
                          win::RECT{work.x(), work.y(), work.right(), work.bottom()},
                          display.id() == screen->GetPrimaryDisplay().id()});
    }
    return monitors;
  });
}

gfx::Point Screen::GetCursorScreenPoint() const {
  // The display is chosen in pixels, where layouts are exact. On a display with native x 1920, DIP
  // x 960 and scale 2, a cursor at 2221 gives 960 + 301 / 2 = 1110.5, floored to 1110.
  const Display& display = GetDisplayNearestPointInPixels(cursor_in_pixels_);
  return gfx::ToFlooredPoint(PixelsToDip(display, gfx::PointF(cursor_in_pixels_)));
}

const Display& Screen::GetPrimaryDisplay() const {
  for (size_t i = 0; i < layouts_.size(); ++i) {
    // Tests the physical bounds, not the DIP ones. The returned reference points into displays_,
    // so adding or removing displays can invalidate it.
    if (layouts_[i].bounds.Contains(0, 0)) return displays_[i];
  }
  return displays_.front();
}

std::optional<Display> Screen::GetDisplayById(int64_t id) const {
  for (const Display& display : displays_) {
    if (display.id() == id) return display;
  }
  return std::nullopt;
}

// DIP bounds of displays with different scales may overlap; a point in the overlap goes to the
// display added first.
const Display& Screen::GetDisplayNearestPoint(const gfx::Point& point) const {
  return displays_[NearestToPoint(
      displays_.size(), [this](size_t i) { return displays_[i].bounds(); }, point)];
}

const Display& Screen::GetDisplayMatching(const gfx::Rect& rect) const {
  return displays_[Matching(
      displays_.size(), [this](size_t i) { return displays_[i].bounds(); }, rect)];
}

const Display& Screen::GetDisplayNearestPointInPixels(const gfx::Point& point) const {
  return displays_[NearestToPoint(
      layouts_.size(), [this](size_t i) { return layouts_[i].bounds; }, point)];
}

const Display& Screen::GetDisplayMatchingInPixels(const gfx::Rect& rect) const {
  return displays_[Matching(
      layouts_.size(), [this](size_t i) { return layouts_[i].bounds; }, rect)];
}

// Only the id of the argument is used, so an old copy of a record still yields the current layout.
// An id no longer listed is fatal in IndexOf.
gfx::Rect Screen::GetBoundsInPixels(const Display& display) const { return layouts_[IndexOf(display.id())].bounds; }

gfx::Rect Screen::GetWorkAreaInPixels(const Display& display) const {
  return layouts_[IndexOf(display.id())].work_area;
}

gfx::PointF Screen::PixelsToDip(const Display& display, const gfx::PointF& point) {
  const float scale = display.device_scale_factor();
  return gfx::PointF(display.bounds().x() + (point.x() - display.native_origin().x()) / scale,
                     display.bounds().y() + (point.y() - display.native_origin().y()) / scale);
}

gfx::Point Screen::DipToPixels(const Display& display, const gfx::Point& point) {
  const float scale = display.device_scale_factor();
  // In double: the products of large coordinates must not lose whole pixels.
  const double x = display.native_origin().x() + (static_cast<double>(point.x()) - display.bounds().x()) * scale;
  const double y = display.native_origin().y() + (static_cast<double>(point.y()) - display.bounds().y()) * scale;
  // Clamping keeps results beyond the int range at its limits instead of overflowing. Flooring
  // rounds towards negative infinity, so -0.5 becomes -1.
  return gfx::Point(base::ClampFloor<int>(x), base::ClampFloor<int>(y));
}

gfx::Rect Screen::PixelsToDip(const Display& display, const gfx::Rect& rect) {
  const gfx::PointF origin = PixelsToDip(display, gfx::PointF(rect.origin()));
  const float scale = display.device_scale_factor();
  // Enclosing can widen the result: with both origins at 0 and scale 2, pixels 1 to 3 become 0.5
  // to 1.5, then 0 to 2. Converting back gives 0 to 4, so a round trip may grow a rectangle.
  return gfx::ToEnclosingRect(gfx::RectF(origin.x(), origin.y(), rect.width() / scale, rect.height() / scale));
}

gfx::Rect Screen::DipToPixels(const Display& display, const gfx::Rect& rect) {
  const float scale = display.device_scale_factor();
  // Converting to float before subtracting avoids int overflow for extreme coordinates.
  const float x = display.native_origin().x() + (float(rect.x()) - display.bounds().x()) * scale;
  const float y = display.native_origin().y() + (float(rect.y()) - display.bounds().y()) * scale;
  return gfx::ToEnclosingRect(gfx::RectF(x, y, rect.width() * scale, rect.height() * scale));
}

Display Screen::MakeDisplay(int64_t id, const PhysicalLayout& layout, float scale, Display::Rotation rotation) {
  Display display(id);
  // Must precede the division by scale below, since this setter rejects zero, negative and
  // non-finite factors.
  display.set_device_scale_factor(scale);
  display.set_native_origin(layout.bounds.origin());
  display.set_rotation(rotation);
  const auto to_dip = [scale](const gfx::Rect& pixels) {
    gfx::RectF dip(pixels);
    dip.Scale(1 / scale);
    return gfx::ToEnclosingRect(dip);
  };
  const gfx::Rect bounds = to_dip(layout.bounds);
  display.set_bounds(bounds);
  // The work area keeps its place within the display: offsets from the native origin scale with the display.
  gfx::Rect work_area =
      to_dip(gfx::Rect(layout.work_area.x() - layout.bounds.x(), layout.work_area.y() - layout.bounds.y(),
                       layout.work_area.width(), layout.work_area.height()));
  // At scale 2, a display at pixel x 1921 gets DIP x 960, and a work area starting 40 pixels in
  // lands at 960 + 20 = 980.
  work_area.Offset(bounds.x(), bounds.y());
  display.set_work_area(work_area);
  return display;
}

int64_t Screen::AddDisplay(const PhysicalLayout& layout, float scale) {
  DCHECK_ON_MAIN_THREAD();
  // Ids only count up, so a removed display's id is not given to a later one.
  const int64_t id = next_id_++;
  displays_.push_back(MakeDisplay(id, layout, scale, Display::Rotation::k0));
  layouts_.push_back(layout);
  // Observers get a copy because one that changes the display set would invalidate a reference
  // into displays_.
  const Display added = displays_.back();
  for (DisplayObserver& observer : observers_) observer.OnDisplayAdded(added);
  return id;
}

void Screen::RemoveDisplays(const std::vector<int64_t>& ids) {
  DCHECK_ON_MAIN_THREAD();
  std::vector<Display> removed;
  for (size_t i = 0; i < displays_.size();) {
    // The index advances only past displays that stay, as erasing moves the next one into the
    // current slot. Unknown or repeated ids have no effect.
    if (std::find(ids.begin(), ids.end(), displays_[i].id()) == ids.end()) {
      ++i;
      continue;
    }
    removed.push_back(displays_[i]);
    displays_.erase(displays_.begin() + i);
    layouts_.erase(layouts_.begin() + i);
  }
  // Runs before observers are told, so they never see an empty list.
  CHECK(!displays_.empty()) << "the last display cannot be removed";
  if (removed.empty()) return;
  for (DisplayObserver& observer : observers_) observer.OnDisplaysRemoved(removed);
}

void Screen::UpdateDisplay(int64_t id, const PhysicalLayout& layout, float scale, Display::Rotation rotation) {
  DCHECK_ON_MAIN_THREAD();
  const size_t index = IndexOf(id);
  // Both the old record and the primary role must be captured before the slot is overwritten,
  // because GetPrimaryDisplay() reads the layouts.
  const Display before = displays_[index];
  const bool was_primary = GetPrimaryDisplay().id() == id;
  displays_[index] = MakeDisplay(id, layout, scale, rotation);
  layouts_[index] = layout;
  const Display& after = displays_[index];

  uint32_t changed = DisplayObserver::DISPLAY_METRIC_NONE;
  // The native origin is compared too, since rounding can hide a move: at scale 2, a
  // 1919-pixel-wide display moved from x 1920 to 1921 keeps DIP edges 960 and 1920.
  if (before.bounds() != after.bounds() || before.native_origin() != after.native_origin())
    changed |= DisplayObserver::DISPLAY_METRIC_BOUNDS;
  if (before.work_area() != after.work_area()) changed |= DisplayObserver::DISPLAY_METRIC_WORK_AREA;
  if (before.device_scale_factor() != after.device_scale_factor())
    changed |= DisplayObserver::DISPLAY_METRIC_DEVICE_SCALE_FACTOR;
  if (before.rotation() != after.rotation()) changed |= DisplayObserver::DISPLAY_METRIC_ROTATION;
  if (was_primary != (GetPrimaryDisplay().id() == id)) changed |= DisplayObserver::DISPLAY_METRIC_PRIMARY;
  // An update that changes nothing stays silent. Going from scale 1 to 2 at origin 0 sets the
  // bounds, work area and scale bits, 1 + 2 + 4 = 7.
  if (changed == DisplayObserver::DISPLAY_METRIC_NONE) return;
  const Display reported = after;
  for (DisplayObserver& observer : observers_) observer.OnDisplayMetricsChanged(reported, changed);
}

// The index is valid for displays_ and layouts_ alike.
size_t Screen::IndexOf(int64_t id) const {
  for (size_t i = 0; i < displays_.size(); ++i) {
    if (displays_[i].id() == id) return i;
  }
  LOG(FATAL) << "no display has the id " << id;
  return 0;
}

}  // namespace display
