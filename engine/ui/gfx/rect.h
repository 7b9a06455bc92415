#pragma once

// A rectangle in integer coordinates: an origin and a size.
//
// The right and bottom edges (x + width, y + height) always fit in a 32-bit integer: every setter that could
// push them past the maximum reduces the width or height instead. Widths and heights are never negative.

#include <iosfwd>
#include <string>

#include "engine/ui/gfx/insets.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/size.h"

namespace gfx {

class Rect {
 public:
  constexpr Rect() = default;
  Rect(int width, int height) : Rect(0, 0, width, height) {}
  Rect(int x, int y, int width, int height) { SetRect(x, y, width, height); }
  explicit Rect(const Size& size) : Rect(0, 0, size.width(), size.height()) {}
  Rect(const Point& origin, const Size& size) : Rect(origin.x(), origin.y(), size.width(), size.height()) {}

  constexpr int x() const { return origin_.x(); }
  constexpr int y() const { return origin_.y(); }
  constexpr int width() const { return size_.width(); }
  constexpr int height() const { return size_.height(); }
  constexpr const Point& origin() const { return origin_; }
  constexpr const Size& size() const { return size_; }

  constexpr int right() const { return x() + width(); }
  constexpr int bottom() const { return y() + height(); }

  void set_x(int x) { SetRect(x, y(), width(), height()); }
  void set_y(int y) { SetRect(x(), y, width(), height()); }
  void set_width(int width) { SetRect(x(), y(), width, height()); }
  void set_height(int height) { SetRect(x(), y(), width(), height); }
  void set_origin(const Point& origin) { SetRect(origin.x(), origin.y(), width(), height()); }
  void set_size(const Size& size) { SetRect(x(), y(), size.width(), size.height()); }
  void SetRect(int x, int y, int width, int height);

  // Sets the edges directly; a right edge left of `left` (or bottom above `top`) gives an empty rectangle.
  void SetByBounds(int left, int top, int right, int bottom);

  // Moves every edge inward by the insets (outward for negative ones); an inset past the opposite edge leaves
  // the rectangle empty at the moved origin.
  void Inset(const Insets& insets);
  void Offset(int dx, int dy);

  bool IsEmpty() const { return size_.IsEmpty(); }

  // A point on the right or bottom edge is outside; an empty rectangle contains nothing.
  bool Contains(int point_x, int point_y) const;
  bool Contains(const Point& point) const { return Contains(point.x(), point.y()); }
  bool Contains(const Rect& rect) const;
  bool Intersects(const Rect& rect) const;

  // Becomes the overlap of both (empty when they do not overlap).
  void Intersect(const Rect& rect);
  // Becomes the smallest rectangle holding both; an empty rectangle takes no part.
  void Union(const Rect& rect);

  // Moves (and, when it is larger, shrinks) the rectangle so that it lies inside `container`.
  void AdjustToFit(const Rect& container);

  // The point halfway across and down, rounded toward the origin.
  Point CenterPoint() const;

  // Sum of the horizontal and vertical distances from the point to the nearest point inside the rectangle (0
  // for a point inside), saturating.
  int ManhattanDistanceToPoint(const Point& point) const;

  std::string ToString() const;

  friend bool operator==(const Rect&, const Rect&) = default;

 private:
  Point origin_;
  Size size_;
};

Rect IntersectRects(const Rect& a, const Rect& b);
Rect UnionRects(const Rect& a, const Rect& b);

std::ostream& operator<<(std::ostream& out, const Rect& rect);

}  // namespace gfx
