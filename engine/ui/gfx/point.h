#pragma once

// Points in integer and in floating-point coordinates, and the conversions between them.

#include <iosfwd>
#include <string>

namespace gfx {

class Point {
 public:
  constexpr Point() = default;
  constexpr Point(int x, int y) : x_(x), y_(y) {}

  constexpr int x() const { return x_; }
  constexpr int y() const { return y_; }
  void set_x(int x) { x_ = x; }
  void set_y(int y) { y_ = y; }
  void SetPoint(int x, int y) {
    x_ = x;
    y_ = y;
  }

  // Moves the point, saturating at the ends of the 32-bit range.
  void Offset(int dx, int dy);

  bool IsOrigin() const { return x_ == 0 && y_ == 0; }
  std::string ToString() const;

  friend bool operator==(const Point&, const Point&) = default;

 private:
  int x_ = 0;
  int y_ = 0;
};

class PointF {
 public:
  constexpr PointF() = default;
  constexpr PointF(float x, float y) : x_(x), y_(y) {}
  constexpr explicit PointF(const Point& point) : x_(point.x()), y_(point.y()) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }
  void set_x(float x) { x_ = x; }
  void set_y(float y) { y_ = y; }

  void Offset(float dx, float dy) {
    x_ += dx;
    y_ += dy;
  }
  void Scale(float scale) {
    x_ *= scale;
    y_ *= scale;
  }

  std::string ToString() const;

  friend bool operator==(const PointF&, const PointF&) = default;

 private:
  float x_ = 0;
  float y_ = 0;
};

// Each coordinate floored, ceiled or rounded (halves away from zero), saturating at the 32-bit range; NaN gives 0.
Point ToFlooredPoint(const PointF& point);
Point ToCeiledPoint(const PointF& point);
Point ToRoundedPoint(const PointF& point);

PointF ScalePoint(const PointF& point, float scale);

std::ostream& operator<<(std::ostream& out, const Point& point);
std::ostream& operator<<(std::ostream& out, const PointF& point);

}  // namespace gfx
