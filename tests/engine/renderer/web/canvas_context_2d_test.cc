#include "engine/renderer/web/canvas_context_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace web {
namespace {

// The unpremultiplied RGBA of one pixel.
std::vector<int> PixelAt(const CanvasContext2D& canvas, int x, int y) {
  const std::vector<uint8_t> rgba = canvas.GetImageData(x, y, 1, 1);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

TEST(CanvasContext2DTest, RectanglesPathsAndTransformsPaintWhereTheySay) {
  CanvasContext2D canvas(100, 60);
  canvas.state().fill_color = 0xFFFF0000;
  canvas.FillRect(10, 10, 20, 20);
  EXPECT_EQ(PixelAt(canvas, 15, 15), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(canvas, 35, 15), (std::vector<int>{0, 0, 0, 0}));

  // A path survives a fillRect in between, and the transform at the time of each point counts.
  canvas.BeginPath();
  canvas.MoveTo(50, 10);
  canvas.state().fill_color = 0xFF0000FF;
  canvas.FillRect(0, 50, 5, 5);
  canvas.Save();
  canvas.Translate(20, 0);
  canvas.Rect(50, 10, 10, 10);
  canvas.Restore();
  canvas.Fill(false);
  EXPECT_EQ(PixelAt(canvas, 75, 15), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(canvas, 55, 15), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(PixelAt(canvas, 2, 52), (std::vector<int>{0, 0, 255, 255}));

  // A full arc is a disc; clearRect makes pixels transparent again.
  canvas.BeginPath();
  canvas.Arc(50, 40, 8, 0, 2 * std::numbers::pi, false);
  canvas.state().fill_color = 0x8000FF00;
  canvas.Fill(false);
  const std::vector<int> disc = PixelAt(canvas, 50, 40);
  EXPECT_EQ(disc[1], 255);
  EXPECT_NEAR(disc[3], 128, 1);
  EXPECT_EQ(PixelAt(canvas, 50, 30)[3], 0);
  canvas.ClearRect(0, 0, 100, 60);
  EXPECT_EQ(PixelAt(canvas, 15, 15), (std::vector<int>{0, 0, 0, 0}));
}

TEST(CanvasContext2DTest, ImageDataRoundTripsAndReadsOutsideAsTransparent) {
  CanvasContext2D canvas(4, 4);
  std::vector<uint8_t> rgba(2 * 2 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 200;
    rgba[i + 1] = 100;
    rgba[i + 2] = 50;
    rgba[i + 3] = 255;
  }
  canvas.PutImageData(rgba, 2, 2, 3, 3);  // only its top-left pixel lands on the canvas
  EXPECT_EQ(PixelAt(canvas, 3, 3), (std::vector<int>{200, 100, 50, 255}));
  const std::vector<uint8_t> read = canvas.GetImageData(2, 2, 3, 3);
  ASSERT_EQ(read.size(), 36u);
  EXPECT_EQ(read[(1 * 3 + 1) * 4], 200);    // (3, 3)
  EXPECT_EQ(read[(2 * 3 + 2) * 4 + 3], 0);  // (4, 4), outside
  // A put of the wrong length changes nothing.
  canvas.PutImageData(std::vector<uint8_t>(3), 1, 1, 0, 0);
  EXPECT_EQ(PixelAt(canvas, 0, 0)[3], 0);
}

TEST(CanvasContext2DTest, TextDrawsInkAndMeasuresByItsFont) {
  CanvasContext2D canvas(200, 60);
  ASSERT_TRUE(canvas.SetFont("bold 30px sans-serif"));
  EXPECT_FALSE(canvas.SetFont("not a font"));
  EXPECT_EQ(canvas.state().font, "bold 30px sans-serif");
  const double wide = canvas.MeasureText("WWWW");
  ASSERT_TRUE(canvas.SetFont("15px sans-serif"));
  EXPECT_NEAR(canvas.MeasureText("WWWW"), wide / 2, wide * 0.15);
  canvas.FillText("WWWW", 10, 40);
  int inked = 0;
  const std::vector<uint8_t> rgba = canvas.GetImageData(0, 0, 200, 60);
  for (size_t i = 3; i < rgba.size(); i += 4) inked += rgba[i] > 0;
  EXPECT_GT(inked, 50);
  // Above the alphabetic baseline only.
  int below = 0;
  const std::vector<uint8_t> under = canvas.GetImageData(0, 44, 200, 16);
  for (size_t i = 3; i < under.size(); i += 4) below += under[i] > 0;
  EXPECT_EQ(below, 0);
}

TEST(CanvasContext2DTest, ACanvasBeyondTheLimitsDrawsNothingAndSurvives) {
  CanvasContext2D huge(100000, 100000);
  EXPECT_FALSE(huge.has_surface());
  huge.FillRect(0, 0, 10, 10);
  huge.FillText("x", 1, 1);
  EXPECT_EQ(huge.Snapshot(), nullptr);
  EXPECT_EQ(huge.GetImageData(0, 0, 1, 1), (std::vector<uint8_t>{0, 0, 0, 0}));
  // A resize to a drawable size brings a surface, cleared, with the state reset.
  huge.state().fill_color = 0xFF00FF00;
  huge.Resize(10, 10);
  EXPECT_TRUE(huge.has_surface());
  EXPECT_EQ(huge.state().fill_color, 0xFF000000u);
  // Non-finite arguments are ignored, as the canvas ignores them.
  huge.FillRect(0, 0, NAN, 5);
  huge.Scale(INFINITY, 1);
  huge.FillRect(0, 0, 5, 5);
  EXPECT_EQ(PixelAt(huge, 2, 2), (std::vector<int>{0, 0, 0, 255}));
  std::shared_ptr<const gfx::Bitmap> shot = huge.Snapshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 10u);
  EXPECT_EQ(huge.Snapshot(), shot);  // unchanged until the next drawing
  huge.FillRect(5, 5, 1, 1);
  EXPECT_NE(huge.Snapshot(), shot);
}

}  // namespace
}  // namespace web
