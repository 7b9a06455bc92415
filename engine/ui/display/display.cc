/*
 * Implements the parts of the screen record that compute something: insets, scale validation,
 * pixel bounds and text output. The record holds DIP rectangles beside a physical origin and a
 * scale, and its setters do not update one another.
 */
#include "engine/ui/display/display.h"

#include <cmath>
#include <ostream>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/ui/gfx/rect_f.h"

namespace display {

Display::Display() = default;
Display::Display(int64_t id) : id_(id) {}
Display::Display(int64_t id, const gfx::Rect& bounds) : id_(id), bounds_(bounds), work_area_(bounds) {}
Display::Display(const Display&) = default;
Display& Display::operator=(const Display&) = default;
Display::~Display() = default;

gfx::Insets Display::GetWorkAreaInsets() const {
  // For bounds of 1920x1080 and a work area of 1920x1040 at the same origin, the bottom inset is
  // 1080 - 1040 = 40 and the others are 0.
  return gfx::Insets::TLBR(work_area_.y() - bounds_.y(), work_area_.x() - bounds_.x(),
                           bounds_.bottom() - work_area_.bottom(), bounds_.right() - work_area_.right());
}

void Display::set_device_scale_factor(float scale) {
  // NaN and zero fail as well as negatives; the finite test is what stops positive infinity.
  CHECK(std::isfinite(scale) && scale > 0) << "device scale factor " << scale;
  device_scale_factor_ = scale;
}

gfx::Rect Display::GetBoundsInPixel() const {
  // Scaling from a zero origin keeps the DIP position out of the rounding: 683 DIPs at scale 1.25
  // is 853.75, so 854 pixels.
  const gfx::Rect scaled = gfx::ScaleToEnclosingRect(gfx::Rect(bounds_.size()), device_scale_factor_);
  return gfx::Rect(native_origin_, scaled.size());
}

int Display::RotationAsDegree() const { return static_cast<int>(rotation_) * 90; }

std::string Display::ToString() const {
  return "Display[" + base::NumberToString(static_cast<long long>(id_)) + "] bounds=" + bounds_.ToString() +
         " work_area=" + work_area_.ToString() + " scale=" + base::NumberToString(double{device_scale_factor_});
}

std::ostream& operator<<(std::ostream& out, const Display& display) { return out << display.ToString(); }

}  // namespace display
