/*
 * Implements moving, scaling, printing and integer conversion of points, with the integer results
 * going through clamped math so that large values stop at the ends of the int range.
 */
#include "engine/ui/gfx/point.h"

#include <ostream>

#include "engine/base/numerics/clamped_math.h"
#include "engine/base/strings/string_number_conversions.h"

namespace gfx {

// Each axis saturates on its own, so a move that hits the limit on one axis can change the point's
// direction of travel.
void Point::Offset(int dx, int dy) {
  x_ = base::ClampAdd(x_, dx);
  y_ = base::ClampAdd(y_, dy);
}

std::string Point::ToString() const { return base::NumberToString(x_) + "," + base::NumberToString(y_); }

std::string PointF::ToString() const { return base::NumberToString(x_) + "," + base::NumberToString(y_); }

Point ToFlooredPoint(const PointF& point) {
  return Point(base::ClampFloor<int>(point.x()), base::ClampFloor<int>(point.y()));
}

Point ToCeiledPoint(const PointF& point) {
  return Point(base::ClampCeil<int>(point.x()), base::ClampCeil<int>(point.y()));
}

// Halves go away from zero: (-1.5, 2.5) gives (-2, 3), where flooring gives (-2, 2) and ceiling
// (-1, 3).
Point ToRoundedPoint(const PointF& point) {
  return Point(base::ClampRound<int>(point.x()), base::ClampRound<int>(point.y()));
}

PointF ScalePoint(const PointF& point, float scale) {
  PointF scaled = point;
  scaled.Scale(scale);
  return scaled;
}

std::ostream& operator<<(std::ostream& out, const Point& point) { return out << point.ToString(); }
std::ostream& operator<<(std::ostream& out, const PointF& point) { return out << point.ToString(); }

}  // namespace gfx
