#pragma once

// The toolkit's description of one screen. Bounds and work area are in device-independent pixels (DIPs); the
// native origin is the top-left corner in physical pixels, and the device scale factor is the number of
// physical pixels per DIP.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/size.h"

namespace display {

// Whether the device has a touch screen or an accelerometer.
enum class TouchSupport : int { kUnknown = 0, kAvailable = 1, kUnavailable = 2 };
enum class AccelerometerSupport : int { kUnknown = 0, kAvailable = 1, kUnavailable = 2 };

class Display {
 public:
  enum class Rotation : int { k0 = 0, k90 = 1, k180 = 2, k270 = 3 };

  static constexpr int64_t kInvalidId = -1;

  Display();
  explicit Display(int64_t id);
  // The work area starts equal to the bounds.
  Display(int64_t id, const gfx::Rect& bounds);
  Display(const Display&);
  Display& operator=(const Display&);
  ~Display();

  int64_t id() const { return id_; }
  void set_id(int64_t id) { id_ = id; }
  bool is_valid() const { return id_ != kInvalidId; }

  const gfx::Rect& bounds() const { return bounds_; }
  void set_bounds(const gfx::Rect& bounds) { bounds_ = bounds; }
  const gfx::Size& size() const { return bounds_.size(); }

  const gfx::Rect& work_area() const { return work_area_; }
  void set_work_area(const gfx::Rect& work_area) { work_area_ = work_area; }
  const gfx::Size& work_area_size() const { return work_area_.size(); }
  // The room the work area leaves at each edge of the bounds.
  gfx::Insets GetWorkAreaInsets() const;

  const gfx::Point& native_origin() const { return native_origin_; }
  void set_native_origin(const gfx::Point& origin) { native_origin_ = origin; }

  float device_scale_factor() const { return device_scale_factor_; }
  // A factor that is not a positive number CHECKs: every conversion divides by it.
  void set_device_scale_factor(float scale);

  // The bounds in physical pixels: native origin and the size scaled up, enclosing.
  gfx::Rect GetBoundsInPixel() const;

  Rotation rotation() const { return rotation_; }
  void set_rotation(Rotation rotation) { rotation_ = rotation; }
  int RotationAsDegree() const;

  TouchSupport touch_support() const { return touch_support_; }
  void set_touch_support(TouchSupport support) { touch_support_ = support; }
  AccelerometerSupport accelerometer_support() const { return accelerometer_support_; }
  void set_accelerometer_support(AccelerometerSupport support) { accelerometer_support_ = support; }

  const gfx::Size& maximum_cursor_size() const { return maximum_cursor_size_; }
  void set_maximum_cursor_size(const gfx::Size& size) { maximum_cursor_size_ = size; }

  int color_depth() const { return color_depth_; }
  void set_color_depth(int depth) { color_depth_ = depth; }
  int depth_per_component() const { return depth_per_component_; }
  void set_depth_per_component(int depth) { depth_per_component_ = depth; }
  bool is_monochrome() const { return is_monochrome_; }
  void set_is_monochrome(bool monochrome) { is_monochrome_ = monochrome; }
  bool detected() const { return detected_; }
  void set_detected(bool detected) { detected_ = detected; }
  float display_frequency() const { return display_frequency_; }
  void set_display_frequency(float frequency) { display_frequency_ = frequency; }
  const std::string& label() const { return label_; }
  void set_label(std::string label) { label_ = std::move(label); }
  // The colour space in its text form.
  const std::string& color_space() const { return color_space_; }
  void set_color_space(std::string color_space) { color_space_ = std::move(color_space); }
  // Whether the screen is built into the device.
  bool is_internal() const { return is_internal_; }
  void set_is_internal(bool internal) { is_internal_ = internal; }

  std::string ToString() const;

  friend bool operator==(const Display&, const Display&) = default;

 private:
  int64_t id_ = kInvalidId;
  gfx::Rect bounds_;
  gfx::Rect work_area_;
  gfx::Point native_origin_;
  float device_scale_factor_ = 1;
  Rotation rotation_ = Rotation::k0;
  TouchSupport touch_support_ = TouchSupport::kUnknown;
  AccelerometerSupport accelerometer_support_ = AccelerometerSupport::kUnknown;
  gfx::Size maximum_cursor_size_;
  int color_depth_ = 24;
  int depth_per_component_ = 8;
  bool is_monochrome_ = false;
  bool detected_ = true;
  float display_frequency_ = 60;
  std::string label_;
  std::string color_space_ = "srgb";
  bool is_internal_ = false;
};

std::ostream& operator<<(std::ostream& out, const Display& display);

}  // namespace display
