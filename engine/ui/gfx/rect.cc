/*
 * Implements integer rectangle arithmetic on an origin and a size whose far edges must fit in an
 * int. Changes go through SetRect, directly or by way of SetByBounds, or copy a rectangle that
 * already obeys the rule; this is why right() and bottom() can add without a check. Intermediate
 * edges and distances that may leave the int range are worked out in 64 bits and saturated at the
 * end.
 */
#include "engine/ui/gfx/rect.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>

#include "engine/base/numerics/clamped_math.h"

namespace gfx {
namespace {

// The largest length not above `length` that keeps origin + length within an int.
int FitLength(int origin, int length) {
  length = std::max(length, 0);
  // Only a positive origin can push the sum past the maximum, and for it the subtraction cannot
  // overflow. Origin 2147483600 with length 100 leaves a length of 47.
  if (origin > 0 && length > std::numeric_limits<int>::max() - origin) return std::numeric_limits<int>::max() - origin;
  return length;
}

// A length from `start` to `end`, which need not fit in an int.
int SpanLength(int start, int end) {
  // From -2000000000 to 2000000000 is 4000000000, which saturates to 2147483647, so the far edge
  // then falls short of the end asked for.
  return base::saturated_cast<int>(std::max<int64_t>(int64_t{end} - int64_t{start}, 0));
}

}  // namespace

void Rect::SetRect(int x, int y, int width, int height) {
  origin_.SetPoint(x, y);
  size_.SetSize(FitLength(x, width), FitLength(y, height));
}

void Rect::SetByBounds(int left, int top, int right, int bottom) {
  SetRect(left, top, SpanLength(left, right), SpanLength(top, bottom));
}

void Rect::Inset(const Insets& insets) {
  const int left = base::ClampAdd(x(), insets.left());
  const int top = base::ClampAdd(y(), insets.top());
  // The far edges computed in 64 bits: an outset may move them past the 32-bit range before SetRect clamps.
  const int64_t right = int64_t{x()} + width() - insets.right();
  const int64_t bottom = int64_t{y()} + height() - insets.bottom();
  // Insets of 8 left and 5 right on x 0, width 10 give left 8 and right 5; the negative span
  // becomes width 0 at x 8.
  SetRect(left, top, base::saturated_cast<int>(std::max<int64_t>(right - left, 0)),
          base::saturated_cast<int>(std::max<int64_t>(bottom - top, 0)));
}

// The size is passed through SetRect again, so a move toward the maximum can shrink the rectangle,
// and moving back does not restore it.
void Rect::Offset(int dx, int dy) { SetRect(base::ClampAdd(x(), dx), base::ClampAdd(y(), dy), width(), height()); }

bool Rect::Contains(int point_x, int point_y) const {
  return point_x >= x() && point_x < right() && point_y >= y() && point_y < bottom();
}

bool Rect::Contains(const Rect& rect) const {
  return !rect.IsEmpty() && !IsEmpty() && rect.x() >= x() && rect.right() <= right() && rect.y() >= y() &&
         rect.bottom() <= bottom();
}

bool Rect::Intersects(const Rect& rect) const {
  // The comparisons are strict because far edges are exclusive: rectangles that only touch share
  // no pixel.
  return !IsEmpty() && !rect.IsEmpty() && rect.x() < right() && rect.right() > x() && rect.y() < bottom() &&
         rect.bottom() > y();
}

void Rect::Intersect(const Rect& rect) {
  if (!Intersects(rect)) {
    // The origin is reset as well, so results without overlap all compare equal.
    SetRect(0, 0, 0, 0);
    return;
  }
  SetByBounds(std::max(x(), rect.x()), std::max(y(), rect.y()), std::min(right(), rect.right()),
              std::min(bottom(), rect.bottom()));
}

void Rect::Union(const Rect& rect) {
  if (rect.IsEmpty()) return;
  if (IsEmpty()) {
    *this = rect;
    return;
  }
  SetByBounds(std::min(x(), rect.x()), std::min(y(), rect.y()), std::max(right(), rect.right()),
              std::max(bottom(), rect.bottom()));
}

void Rect::AdjustToFit(const Rect& container) {
  const auto fit = [](int origin, int length, int container_origin, int container_length) {
    // Shrinking first keeps the upper limit of the clamp from falling below the lower one, which
    // std::clamp requires. Origin 90 and length 30 in a container from 0 to 100 move to origin 70.
    length = std::min(length, container_length);
    // The container's far edge fits in an int, so origin + length computed below does too.
    origin = std::clamp(origin, container_origin, container_origin + container_length - length);
    return std::pair(origin, length);
  };
  const auto [new_x, new_width] = fit(x(), width(), container.x(), container.width());
  const auto [new_y, new_height] = fit(y(), height(), container.y(), container.height());
  SetRect(new_x, new_y, new_width, new_height);
}

Point Rect::CenterPoint() const { return Point(x() + width() / 2, y() + height() / 2); }

int Rect::ManhattanDistanceToPoint(const Point& point) const {
  // The last column and row inside; an empty rectangle counts as its origin.
  const int64_t last_x = std::max(right() - 1, x());
  const int64_t last_y = std::max(bottom() - 1, y());
  // At most one of the two differences is positive. For x 10 and width 5 the last column is 14, so
  // a point at 20 is 6 away.
  const int64_t dx = std::max<int64_t>({int64_t{x()} - point.x(), 0, point.x() - last_x});
  const int64_t dy = std::max<int64_t>({int64_t{y()} - point.y(), 0, point.y() - last_y});
  return base::saturated_cast<int>(dx + dy);
}

std::string Rect::ToString() const { return origin_.ToString() + " " + size_.ToString(); }

Rect IntersectRects(const Rect& a, const Rect& b) {
  Rect result = a;
  result.Intersect(b);
  return result;
}

Rect UnionRects(const Rect& a, const Rect& b) {
  Rect result = a;
  result.Union(b);
  return result;
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) { return out << rect.ToString(); }

}  // namespace gfx
