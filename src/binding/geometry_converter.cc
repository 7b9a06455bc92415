/*
 * Converts points, sizes, rectangles, insets, displays and resize edges between native values and
 * script values. The shape readers go through ReadNumbers, which fills a local array, and assign
 * the output only once the whole shape has been read, so a failed read leaves the caller's value
 * untouched. The writers build a fresh object inside an escapable handle scope and hand out that
 * one handle. The display writer nests other values through dict.Set, and enum-like values come
 * out as strings.
 */
#include "src/binding/geometry_converter.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/base/numerics/clamped_math.h"
#include "engine/ui/gfx/rect_f.h"
#include "src/binding/dictionary.h"

namespace binding {

namespace {

// Reads each of `keys` as a number into `numbers`; false when the value is not an object or a key is missing,
// not a number or (for integer shapes) NaN.
template <size_t N>
bool ReadNumbers(v8::Isolate* isolate, v8::Local<v8::Value> value, const std::array<std::string_view, N>& keys,
                 std::array<double, N>* numbers, bool allow_nan) {
  // The empty check has to come first, because calling IsObject on an empty handle would
  // dereference nothing.
  if (value.IsEmpty() || !value->IsObject()) return false;
  // Frees the handles made for each key and property on return; the results leave as plain
  // doubles, so nothing has to escape.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  for (size_t i = 0; i < N; ++i) {
    v8::Local<v8::Value> number;
    // Get can run a script getter or a proxy trap, and gives an empty result when that throws.
    // IsNumber does not coerce, so 5 is accepted while "5" and a boxed Number are refused. Keys
    // are read in array order and the first failure stops the loop.
    if (!object->Get(context, gin::StringToSymbol(isolate, keys[i])).ToLocal(&number) || !number->IsNumber()) {
      return false;
    }
    (*numbers)[i] = number.As<v8::Number>()->Value();
    // Infinities pass this test, since saturated_cast can bring them into integer range, while NaN
    // has no nearest integer.
    if (!allow_nan && std::isnan((*numbers)[i])) return false;
  }
  return true;
}

// Rounds before the cast: 2.5 gives 3, -2.5 gives -3, and 1e12 saturates at 2147483647.
int RoundedInt(double value) { return base::saturated_cast<int>(std::round(value)); }
// The cast drops the fraction itself, so 2.9 gives 2 and -2.9 gives -2.
int TruncatedInt(double value) { return base::saturated_cast<int>(value); }

// A template because the touch and accelerometer enums are separate types that share enumerator
// names. The returned view points at a string literal, so it stays valid after the call.
template <typename Support>
std::string_view SupportName(Support support) {
  switch (support) {
    case Support::kAvailable:
      return "available";
    case Support::kUnavailable:
      return "unavailable";
    default:
      return "unknown";
  }
}

}  // namespace

v8::Local<v8::Value> Converter<gfx::Point>::ToScript(v8::Isolate* isolate, const gfx::Point& point) {
  // Handles made below die with this scope; Escape moves the object's handle to the caller's
  // scope, and may be called once per scope.
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("x", point.x());
  dict.Set("y", point.y());
  return scope.Escape(dict.GetHandle());
}

bool Converter<gfx::Point>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Point* out) {
  std::array<double, 2> numbers{};
  if (!ReadNumbers(isolate, value, std::array<std::string_view, 2>{"x", "y"}, &numbers, /*allow_nan=*/false)) {
    return false;
  }
  *out = gfx::Point(RoundedInt(numbers[0]), RoundedInt(numbers[1]));
  return true;
}

v8::Local<v8::Value> Converter<gfx::PointF>::ToScript(v8::Isolate* isolate, const gfx::PointF& point) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  // Widening float to double is exact, so script sees the float's own value: 0.1f reads as about
  // 0.10000000149.
  dict.Set("x", static_cast<double>(point.x()));
  dict.Set("y", static_cast<double>(point.y()));
  return scope.Escape(dict.GetHandle());
}

bool Converter<gfx::PointF>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::PointF* out) {
  std::array<double, 2> numbers{};
  // NaN is let through because a float can represent it, unlike the integer shapes.
  if (!ReadNumbers(isolate, value, std::array<std::string_view, 2>{"x", "y"}, &numbers, /*allow_nan=*/true)) {
    return false;
  }
  *out = gfx::PointF(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]));
  return true;
}

v8::Local<v8::Value> Converter<gfx::Size>::ToScript(v8::Isolate* isolate, const gfx::Size& size) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("width", size.width());
  dict.Set("height", size.height());
  return scope.Escape(dict.GetHandle());
}

bool Converter<gfx::Size>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Size* out) {
  std::array<double, 2> numbers{};
  if (!ReadNumbers(isolate, value, std::array<std::string_view, 2>{"width", "height"}, &numbers,
                   /*allow_nan=*/false)) {
    return false;
  }
  *out = gfx::Size(TruncatedInt(numbers[0]), TruncatedInt(numbers[1]));
  return true;
}

v8::Local<v8::Value> Converter<gfx::Rect>::ToScript(v8::Isolate* isolate, const gfx::Rect& rect) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("x", rect.x());
  dict.Set("y", rect.y());
  dict.Set("width", rect.width());
  dict.Set("height", rect.height());
  return scope.Escape(dict.GetHandle());
}

bool Converter<gfx::Rect>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Rect* out) {
  std::array<double, 4> numbers{};
  if (!ReadNumbers(isolate, value, std::array<std::string_view, 4>{"x", "y", "width", "height"}, &numbers,
                   /*allow_nan=*/false)) {
    return false;
  }
  // Compares after narrowing to float, the type the rectangle stores. A width of -5 or 1e-7
  // becomes 0, while 0.5 is kept.
  auto extent = [](double number) {
    float extent = static_cast<float>(number);
    return extent > kMinimumRectExtent ? extent : 0.0f;
  };
  // Stays in floating point until the enclosing step, so that position and extent are rounded
  // together. With x 0.5 and width 1 the span 0.5 to 1.5 is enclosed by 0 to 2, giving x 0 and
  // width 2; truncating each number alone would give 0 and 1 and lose the right half.
  gfx::RectF rect(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), extent(numbers[2]),
                  extent(numbers[3]));
  *out = gfx::ToEnclosingRect(rect);
  return true;
}

bool Converter<gfx::Insets>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Insets* out) {
  std::array<double, 4> numbers{};
  // The key order here must match the argument order of Insets::TLBR below, since the numbers are
  // passed on by index.
  if (!ReadNumbers(isolate, value, std::array<std::string_view, 4>{"top", "left", "bottom", "right"}, &numbers,
                   /*allow_nan=*/false)) {
    return false;
  }
  *out = gfx::Insets::TLBR(TruncatedInt(numbers[0]), TruncatedInt(numbers[1]), TruncatedInt(numbers[2]),
                           TruncatedInt(numbers[3]));
  return true;
}

v8::Local<v8::Value> Converter<display::TouchSupport>::ToScript(v8::Isolate* isolate, display::TouchSupport support) {
  return Converter<std::string_view>::ToScript(isolate, SupportName(support));
}

v8::Local<v8::Value> Converter<display::AccelerometerSupport>::ToScript(v8::Isolate* isolate,
                                                                        display::AccelerometerSupport support) {
  return Converter<std::string_view>::ToScript(isolate, SupportName(support));
}

v8::Local<v8::Value> Converter<display::Display>::ToScript(v8::Isolate* isolate, const display::Display& display) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("accelerometerSupport", display.accelerometer_support());
  // Keys with a constant are shared with the code that names changed metrics, so both must keep
  // using the same constant.
  dict.Set(kDisplayBoundsKey, display.bounds());
  dict.Set("colorDepth", display.color_depth());
  dict.Set("colorSpace", display.color_space());
  dict.Set("depthPerComponent", display.depth_per_component());
  dict.Set("detected", display.detected());
  dict.Set("displayFrequency", static_cast<double>(display.display_frequency()));
  // Script numbers are doubles, which hold integers exactly only up to 2^53.
  dict.Set("id", static_cast<double>(display.id()));
  dict.Set("internal", display.is_internal());
  dict.Set("label", display.label());
  dict.Set("maximumCursorSize", display.maximum_cursor_size());
  dict.Set("monochrome", display.is_monochrome());
  dict.Set("nativeOrigin", display.native_origin());
  dict.Set(kDisplayRotationKey, display.RotationAsDegree());
  dict.Set(kDisplayScaleFactorKey, static_cast<double>(display.device_scale_factor()));
  dict.Set("size", display.size());
  dict.Set(kDisplayWorkAreaKey, display.work_area());
  dict.Set("workAreaSize", display.work_area_size());
  dict.Set("touchSupport", display.touch_support());
  return scope.Escape(dict.GetHandle());
}

v8::Local<v8::Value> Converter<ui::ResizeEdge>::ToScript(v8::Isolate* isolate, ui::ResizeEdge edge) {
  // The fallback is set here and the switch has no default, so a value that matches no case keeps
  // "unknown" and a compiler can still warn about an enumerator without a case.
  std::string_view name = "unknown";
  switch (edge) {
    case ui::ResizeEdge::kRight:
      name = "right";
      break;
    case ui::ResizeEdge::kBottom:
      name = "bottom";
      break;
    case ui::ResizeEdge::kTop:
      name = "top";
      break;
    case ui::ResizeEdge::kLeft:
      name = "left";
      break;
    case ui::ResizeEdge::kTopLeft:
      name = "top-left";
      break;
    case ui::ResizeEdge::kTopRight:
      name = "top-right";
      break;
    case ui::ResizeEdge::kBottomLeft:
      name = "bottom-left";
      break;
    case ui::ResizeEdge::kBottomRight:
      name = "bottom-right";
      break;
  }
  return Converter<std::string_view>::ToScript(isolate, name);
}

}  // namespace binding
