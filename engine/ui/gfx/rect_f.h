#pragma once

// A rectangle in floating-point coordinates, and its conversion to integer rectangles. Width and height are
// never negative.

#include <iosfwd>
#include <string>

#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"

namespace gfx {

class RectF {
 public:
  constexpr RectF() = default;
  RectF(float width, float height) : RectF(0, 0, width, height) {}
  RectF(float x, float y, float width, float height) : x_(x), y_(y) { SetSize(width, height); }
  explicit RectF(const Rect& rect) : RectF(rect.x(), rect.y(), rect.width(), rect.height()) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }
  constexpr float width() const { return width_; }
  constexpr float height() const { return height_; }
  constexpr float right() const { return x_ + width_; }
  constexpr float bottom() const { return y_ + height_; }
  PointF origin() const { return PointF(x_, y_); }

  void set_x(float x) { x_ = x; }
  void set_y(float y) { y_ = y; }
  void set_width(float width) { width_ = width > 0 ? width : 0; }
  void set_height(float height) { height_ = height > 0 ? height : 0; }
  void SetSize(float width, float height) {
    set_width(width);
    set_height(height);
  }

  void Offset(float dx, float dy) {
    x_ += dx;
    y_ += dy;
  }
  // Scales the origin and the size.
  void Scale(float scale);

  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  std::string ToString() const;

  friend bool operator==(const RectF&, const RectF&) = default;

 private:
  float x_ = 0;
  float y_ = 0;
  float width_ = 0;
  float height_ = 0;
};

// The fractional-to-integer conversion: the smallest integer rectangle that covers `rect` (left and top floored,
// right and bottom ceiled), each edge saturating at the 32-bit range. An empty input keeps its (floored) origin
// and stays empty in the dimension that was empty.
Rect ToEnclosingRect(const RectF& rect);

// The conversion of a rectangle to another pixel density: the integer rectangle enclosing `rect` scaled by
// `scale`.
Rect ScaleToEnclosingRect(const Rect& rect, float scale);

std::ostream& operator<<(std::ostream& out, const RectF& rect);

}  // namespace gfx
