/*
 * Keeps the sum of each opposite pair within an int by clamping the second edge whenever either
 * changes. The setters and the addition all apply the same clamp.
 */
#include "engine/ui/gfx/insets.h"

#include <limits>
#include <ostream>

#include "engine/base/numerics/clamped_math.h"
#include "engine/base/strings/string_number_conversions.h"

namespace gfx {
namespace {

// The value nearest to `second` for which first + second fits in an int.
int ClampSecondOfPair(int first, int second) { return base::ClampSub(base::ClampAdd(first, second), first); }

}  // namespace

void Insets::set_top(int top) {
  // With top at INT_MAX and bottom 10, the sum saturates and bottom becomes 0. Lowering top later
  // does not bring the 10 back.
  top_ = top;
  bottom_ = ClampSecondOfPair(top_, bottom_);
}

void Insets::set_left(int left) {
  left_ = left;
  right_ = ClampSecondOfPair(left_, right_);
}

void Insets::set_bottom(int bottom) { bottom_ = ClampSecondOfPair(top_, bottom); }

void Insets::set_right(int right) { right_ = ClampSecondOfPair(left_, right); }

void Insets::SetTLBR(int top, int left, int bottom, int right) {
  top_ = top;
  left_ = left;
  bottom_ = ClampSecondOfPair(top_, bottom);
  right_ = ClampSecondOfPair(left_, right);
}

Insets& Insets::operator+=(const Insets& other) {
  // All four sums are computed before SetTLBR writes any edge, so adding an object to itself
  // works.
  SetTLBR(base::ClampAdd(top_, other.top_), base::ClampAdd(left_, other.left_), base::ClampAdd(bottom_, other.bottom_),
          base::ClampAdd(right_, other.right_));
  return *this;
}

std::string Insets::ToString() const {
  return base::NumberToString(top_) + "," + base::NumberToString(left_) + "," + base::NumberToString(bottom_) + "," +
         base::NumberToString(right_);
}

std::ostream& operator<<(std::ostream& out, const Insets& insets) { return out << insets.ToString(); }

}  // namespace gfx
