#pragma once

// The UI toolkit's geometry and displays as plain objects:
//
//   point { x, y }   size { width, height }   rectangle { x, y, width, height }
//   insets { top, left, bottom, right } (read only)
//
// Readers need an object with every key of the shape holding a number (own or inherited). Integer readers
// saturate at the 32-bit range and refuse NaN: a point's coordinates round to the nearest integer (halves away
// from zero), sizes and insets truncate toward zero, a negative size becomes 0, insets keep top + bottom and
// left + right within 32 bits by clamping bottom and right. A rectangle is read in floating point (a width or
// height not above kMinimumRectExtent becomes 0) and then enclosed by the smallest integer rectangle.

#include <v8.h>

#include "engine/ui/display/display.h"
#include "engine/ui/gfx/insets.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/size.h"
#include "engine/ui/resize_edge.h"
#include "src/binding/converter.h"

namespace binding {

inline constexpr float kMinimumRectExtent = 1e-6f;

template <>
struct Converter<gfx::Point> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const gfx::Point& point);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Point* out);
};

template <>
struct Converter<gfx::PointF> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const gfx::PointF& point);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::PointF* out);
};

template <>
struct Converter<gfx::Size> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const gfx::Size& size);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Size* out);
};

template <>
struct Converter<gfx::Rect> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const gfx::Rect& rect);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Rect* out);
};

template <>
struct Converter<gfx::Insets> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, gfx::Insets* out);
};

// The display keys a metrics change names (the screen module reports them as the names of what changed).
inline constexpr char kDisplayBoundsKey[] = "bounds";
inline constexpr char kDisplayWorkAreaKey[] = "workArea";
inline constexpr char kDisplayScaleFactorKey[] = "scaleFactor";
inline constexpr char kDisplayRotationKey[] = "rotation";

// { accelerometerSupport, bounds, colorDepth, colorSpace, depthPerComponent, detected, displayFrequency, id,
//   internal, label, maximumCursorSize, monochrome, nativeOrigin, rotation, scaleFactor, size, workArea,
//   workAreaSize, touchSupport }; the supports as "available", "unavailable" or "unknown".
template <>
struct Converter<display::Display> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const display::Display& display);
};

template <>
struct Converter<display::TouchSupport> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, display::TouchSupport support);
};

template <>
struct Converter<display::AccelerometerSupport> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, display::AccelerometerSupport support);
};

// "bottom", "bottom-left", "bottom-right", "left", "right", "top", "top-left", "top-right"; "unknown" otherwise.
template <>
struct Converter<ui::ResizeEdge> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, ui::ResizeEdge edge);
};

}  // namespace binding
