// Points, sizes, rectangles and insets from script numbers; displays and resize edges towards script.

#include "src/binding/geometry_converter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

using GeometryConverterTest = testing_support::BindingTest;

// Out-of-range numbers are clamped to these two limits, so 1e20 becomes kMax and -Infinity becomes
// kMin.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Coordinates go to the nearest integer: 2.4 gives 2 and -2.6 gives -3. Inherited x and y are
// accepted here, unlike in Dictionary::Get. NaN, a missing coordinate, a numeric string, an array
// or null fails the conversion.
TEST_F(GeometryConverterTest, PointsRoundAndSaturate) {
  struct Case {
    const char* source;
    bool converts;
    gfx::Point expected;  // the target started at (7, 7)
  } cases[] = {
      {"({ x: 2.4, y: -2.6 })", true, {2, -3}},
      {"({ x: 0.5, y: -0.5 })", true, {1, -1}},  // halves away from zero
      {"({ x: 1e20, y: -Infinity })", true, {kMax, kMin}},
      {"Object.create({ x: 1, y: 2 })", true, {1, 2}},
      {"({ x: NaN, y: 1 })", false, {7, 7}},
      {"({ x: 1 })", false, {7, 7}},
      {"({ x: '1', y: 2 })", false, {7, 7}},
      {"[1, 2]", false, {7, 7}},
      {"null", false, {7, 7}},
  };
  for (const Case& c : cases) {
    // A fresh target for each case; the failing cases expect this same (7, 7), so one comparison
    // also proves that nothing was written.
    gfx::Point point(7, 7);
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &point), c.converts) << c.source;
    EXPECT_EQ(point, c.expected) << c.source;
  }
  gfx::PointF point_f;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ x: 2.5, y: -0.25 })").ToLocalChecked(), &point_f));
  // Fractions are kept for the float type, and both values are exact in binary, so plain equality
  // works.
  EXPECT_EQ(point_f, gfx::PointF(2.5f, -0.25f));
  SetGlobal("written", ConvertToScript(isolate(), gfx::PointF(1.5f, 2)));
  EXPECT_EQ(RunToString("JSON.stringify(written)"), R"({"x":1.5,"y":2})");
}

// Sizes drop the fraction, 10.9 to 10, where points would round to 11, and a negative extent
// becomes 0 instead of failing.
TEST_F(GeometryConverterTest, SizesAndRectangles) {
  struct SizeCase {
    const char* source;
    bool converts;
    gfx::Size expected;
  } sizes[] = {
      {"({ width: 10.9, height: 3 })", true, {10, 3}},
      {"({ width: -5, height: 3 })", true, {0, 3}},
      {"({ width: 1e20, height: Infinity })", true, {kMax, kMax}},
      {"({ width: NaN, height: 3 })", false, {1, 1}},
      {"({ width: 3 })", false, {1, 1}},
  };
  for (const SizeCase& c : sizes) {
    gfx::Size size(1, 1);
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &size), c.converts) << c.source;
    EXPECT_EQ(size, c.expected) << c.source;
  }

  // A fractional rectangle grows to the integer one that encloses it: x 1.5 with width 2 spans 1.5
  // to 3.5, so it becomes 1 to 4, width 3; y -0.5 with height 1 becomes -1 to 1, height 2. A width
  // of 1e-9 gives 0, not 1. With x clamped to kMax no width fits before the right edge overflows,
  // so 10 becomes 0.
  struct RectCase {
    const char* source;
    bool converts;
    gfx::Rect expected;
  } rects[] = {
      {"({ x: 1, y: 2, width: 30, height: 40 })", true, {1, 2, 30, 40}},
      {"({ x: 1.5, y: -0.5, width: 2, height: 1 })", true, {1, -1, 3, 2}},  // enclosed
      {"({ x: 1, y: 2, width: -30, height: 40 })", true, {1, 2, 0, 40}},
      {"({ x: 1, y: 2, width: 1e-9, height: 40 })", true, {1, 2, 0, 40}},
      {"({ x: 1e20, y: 0, width: 10, height: 10 })", true, {kMax, 0, 0, 10}},
      {"({ x: 1, y: 2, width: NaN, height: 40 })", false, {9, 9, 9, 9}},
      {"({ x: 1, y: 2, width: 30 })", false, {9, 9, 9, 9}},
  };
  for (const RectCase& c : rects) {
    gfx::Rect rect(9, 9, 9, 9);
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &rect), c.converts) << c.source;
    EXPECT_EQ(rect, c.expected) << c.source;
  }
  // Towards script the numbers are written unchanged, under the same key names that the reads use.
  SetGlobal("written", ConvertToScript(isolate(), gfx::Rect(1, 2, 3, 4)));
  EXPECT_EQ(RunToString("JSON.stringify(written)"), R"({"x":1,"y":2,"width":3,"height":4})");
  SetGlobal("written", ConvertToScript(isolate(), gfx::Size(5, 6)));
  EXPECT_EQ(RunToString("JSON.stringify(written)"), R"({"width":5,"height":6})");
}

// Insets drop the fraction towards zero, so 1.9 and -1.9 give 1 and -1. Top plus bottom and left
// plus right must each fit an int, and the second side gives way: with top 2147483000, a bottom of
// 1000 is cut to 2147483647 - 2147483000 = 647. With top at kMin, a bottom of -5 becomes 0.
TEST_F(GeometryConverterTest, InsetsTruncateAndKeepTheirSumsInRange) {
  struct Case {
    const char* source;
    bool converts;
    gfx::Insets expected;
  } cases[] = {
      {"({ top: 1.9, left: -1.9, bottom: 2, right: 3 })", true, gfx::Insets::TLBR(1, -1, 2, 3)},
      {"({ top: 2147483647, left: 0, bottom: 5, right: 0 })", true, gfx::Insets::TLBR(kMax, 0, 0, 0)},
      {"({ top: 2147483000, left: 1e20, bottom: 1000, right: 1e20 })", true,
       gfx::Insets::TLBR(2147483000, kMax, 647, 0)},
      {"({ top: -Infinity, left: 0, bottom: -5, right: 0 })", true, gfx::Insets::TLBR(kMin, 0, 0, 0)},
      {"({ top: NaN, left: 0, bottom: 0, right: 0 })", false, gfx::Insets(4)},
      {"({ top: 1, left: 1, bottom: 1 })", false, gfx::Insets(4)},
  };
  for (const Case& c : cases) {
    // Sets all four sides to 4, the value the failing cases expect to find again.
    gfx::Insets insets(4);
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &insets), c.converts) << c.source;
    EXPECT_EQ(insets, c.expected) << c.source << " gave " << insets.ToString();
  }
}

TEST_F(GeometryConverterTest, DisplaysHaveTheirNineteenKeysAndSupportNames) {
  display::Display display(12345, gfx::Rect(0, 0, 1920, 1080));
  // Forty less in height than the bounds, so the 1040 expected below shows that workAreaSize
  // follows the work area.
  display.set_work_area(gfx::Rect(0, 0, 1920, 1040));
  display.set_device_scale_factor(1.5f);
  display.set_rotation(display::Display::Rotation::k90);
  display.set_touch_support(display::TouchSupport::kUnknown);
  display.set_accelerometer_support(display::AccelerometerSupport::kUnavailable);
  display.set_label("Built-in");
  display.set_native_origin(gfx::Point(10, 20));
  SetGlobal("display", ConvertToScript(isolate(), display));
  // Joining the keys pins their order as well as their names; touchSupport comes last, after the
  // otherwise alphabetical list.
  EXPECT_EQ(RunToString("Object.keys(display).join()"),
            "accelerometerSupport,bounds,colorDepth,colorSpace,depthPerComponent,detected,displayFrequency,id,"
            "internal,label,maximumCursorSize,monochrome,nativeOrigin,rotation,scaleFactor,size,workArea,"
            "workAreaSize,touchSupport");
  EXPECT_EQ(RunToString("[display.accelerometerSupport, display.touchSupport, display.rotation, display.scaleFactor, "
                        "display.id, display.label, JSON.stringify(display.workAreaSize), "
                        "JSON.stringify(display.nativeOrigin)].join('|')"),
            R"(unavailable|unknown|90|1.5|12345|Built-in|{"width":1920,"height":1040}|{"x":10,"y":20})");
  display.set_touch_support(display::TouchSupport::kAvailable);
  // The cast passes a raw 7, which must come out as "unknown" rather than fail or keep the earlier
  // "unavailable".
  display.set_accelerometer_support(static_cast<display::AccelerometerSupport>(7));
  SetGlobal("display", ConvertToScript(isolate(), display));
  EXPECT_EQ(RunToString("display.touchSupport + '|' + display.accelerometerSupport"), "available|unknown");
}

TEST_F(GeometryConverterTest, ResizeEdgesHaveNineNames) {
  // By the toolkit's numbers.
  const char* names[] = {"bottom", "bottom-left", "bottom-right", "left",   "right",
                         "top",    "top-left",    "top-right",    "unknown"};
  // The loop value is both the enum number and the index into names, so the order of that array is
  // the expected mapping: 0 is "bottom", 6 is "top-left" and 8 is "unknown".
  for (int edge = 0; edge <= 8; ++edge) {
    SetGlobal("edge", ConvertToScript(isolate(), static_cast<ui::ResizeEdge>(edge)));
    EXPECT_EQ(RunToString("edge"), names[edge]) << edge;
  }
}

}  // namespace
}  // namespace binding
