/*
 * Implements arithmetic, fit tests and printing for optional bounds, where an empty optional
 * stands for unbounded and passes through arithmetic unchanged.
 */
#include "engine/ui/gfx/size_bounds.h"

#include <ostream>

#include "engine/base/logging.h"
#include "engine/base/numerics/clamped_math.h"
#include "engine/base/strings/string_number_conversions.h"

namespace gfx {

int SizeBound::value() const {
  CHECK(bound_) << "an unbounded dimension has no value";
  return *bound_;
}

SizeBound& SizeBound::operator+=(int amount) {
  // Rebuilt through the constructor, which raises a negative sum to 0: 10 plus -15 gives 0.
  if (bound_) *this = SizeBound(base::ClampAdd(*bound_, amount));
  return *this;
}

SizeBound& SizeBound::operator-=(int amount) {
  // Subtracts directly, as negating the amount would overflow for the lowest int.
  if (bound_) *this = SizeBound(base::ClampSub(*bound_, amount));
  return *this;
}

std::string SizeBound::ToString() const { return bound_ ? base::NumberToString(*bound_) : "unbounded"; }

void SizeBounds::Enlarge(int width, int height) {
  width_ += width;
  height_ += height;
}

bool SizeBounds::CanFit(const Size& size) const {
  // is_bounded is tested first because value() CHECKs on an unbounded dimension.
  return (!width_.is_bounded() || size.width() <= width_.value()) &&
         (!height_.is_bounded() || size.height() <= height_.value());
}

std::string SizeBounds::ToString() const { return width_.ToString() + " x " + height_.ToString(); }

std::ostream& operator<<(std::ostream& out, const SizeBound& bound) { return out << bound.ToString(); }
std::ostream& operator<<(std::ostream& out, const SizeBounds& bounds) { return out << bounds.ToString(); }

}  // namespace gfx
