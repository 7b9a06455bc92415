#include "engine/ui/gfx/rect_f.h"

#include <cmath>
#include <ostream>

#include "engine/base/numerics/clamped_math.h"
#include "engine/base/strings/string_number_conversions.h"

namespace gfx {

void RectF::Scale(float scale) {
  x_ *= scale;
  y_ *= scale;
  SetSize(width_ * scale, height_ * scale);
}

std::string RectF::ToString() const {
  return origin().ToString() + " " + base::NumberToString(width_) + "x" + base::NumberToString(height_);
}

Rect ToEnclosingRect(const RectF& rect) {
  // Computed in double so that a float's far edge is not rounded before it is ceiled. A NaN origin counts as 0
  // so that the size survives it.
  const double x = std::isnan(rect.x()) ? 0 : rect.x();
  const double y = std::isnan(rect.y()) ? 0 : rect.y();
  const int left = base::ClampFloor<int>(x);
  const int top = base::ClampFloor<int>(y);
  const int right = rect.width() == 0 ? left : base::ClampCeil<int>(x + rect.width());
  const int bottom = rect.height() == 0 ? top : base::ClampCeil<int>(y + rect.height());
  Rect result;
  result.SetByBounds(left, top, right, bottom);
  return result;
}

Rect ScaleToEnclosingRect(const Rect& rect, float scale) {
  RectF scaled(rect);
  scaled.Scale(scale);
  return ToEnclosingRect(scaled);
}

std::ostream& operator<<(std::ostream& out, const RectF& rect) { return out << rect.ToString(); }

}  // namespace gfx
