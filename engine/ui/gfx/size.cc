/*
 * Implements growing, per-dimension minimum and maximum, and printing of sizes.
 */
#include "engine/ui/gfx/size.h"

#include <ostream>

#include "engine/base/numerics/clamped_math.h"
#include "engine/base/strings/string_number_conversions.h"

namespace gfx {

void Size::Enlarge(int grow_width, int grow_height) {
  // SetSize turns a negative sum into 0: width 5 grown by -8 becomes 0.
  SetSize(base::ClampAdd(width_, grow_width), base::ClampAdd(height_, grow_height));
}

// Writes the fields directly, since both sizes are already non-negative and so is the smaller
// value.
void Size::SetToMin(const Size& other) {
  width_ = std::min(width_, other.width_);
  height_ = std::min(height_, other.height_);
}

void Size::SetToMax(const Size& other) {
  width_ = std::max(width_, other.width_);
  height_ = std::max(height_, other.height_);
}

std::string Size::ToString() const { return base::NumberToString(width_) + "x" + base::NumberToString(height_); }

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.ToString(); }

}  // namespace gfx
