/*
 * Resizes and crops an image that carries the same picture at scales 1 and 2. Sizes and rectangles
 * are given in device-independent units, and each representation must be handled in its own
 * pixels, so the scale 2 bitmap gets twice the pixel size. The pixels encode their own
 * coordinates, which lets the crop test read where a cut began.
 */
#include "engine/ui/gfx/multi_scale_image_operations.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

// Each pixel's blue byte is its x, its green byte its y.
Bitmap Coordinates(uint32_t width, uint32_t height) {
  Bitmap bitmap = *Bitmap::Allocate(width, height, ColorType::kBgra8888, AlphaType::kOpaque);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* pixel = bitmap.pixels().data() + y * bitmap.row_bytes() + x * 4;
      // The casts keep the low eight bits, so column 300 is stored as 44.
      pixel[0] = static_cast<uint8_t>(x);
      pixel[1] = static_cast<uint8_t>(y);
      pixel[3] = 255;
    }
  }
  return bitmap;
}

// Both bitmaps describe one image of 200 x 100 units: 400 pixels at scale 2 are again 200 units
// wide.
MultiScaleImage TwoScales() {
  MultiScaleImage image;
  image.AddRepresentation(ImageRep(Coordinates(200, 100), 1.0f));
  image.AddRepresentation(ImageRep(Coordinates(400, 200), 2.0f));
  return image;
}

TEST(MultiScaleImageOperationsTest, ResizeKeepsEveryScaleAtItsOwnPixelSize) {
  const MultiScaleImage image = TwoScales();
  // A target of 50 x 25 units means 50 x 25 pixels at scale 1 and 100 x 50 at scale 2, so
  // sharpness on dense screens is kept.
  const MultiScaleImage resized = ResizeMultiScaleImage(image, Size(50, 25), ResizeQuality::kBest);
  ASSERT_EQ(resized.image_reps().size(), 2u);
  EXPECT_EQ(resized.image_reps()[0].bitmap().width(), 50u);
  EXPECT_EQ(resized.image_reps()[1].bitmap().width(), 100u);
  EXPECT_EQ(resized.image_reps()[1].bitmap().height(), 50u);
  EXPECT_EQ(resized.width(), 50);
  EXPECT_EQ(image.width(), 200) << "the source is left as it is";
  EXPECT_TRUE(ResizeMultiScaleImage(image, Size(0, 10), ResizeQuality::kGood).IsEmpty());
}

TEST(MultiScaleImageOperationsTest, SubsetCutsEachScaleAndClipsToTheImage) {
  const MultiScaleImage image = TwoScales();
  const struct {
    Rect rect;
    int width, height;  // device-independent, of the result
    uint8_t first_x, first_y;
  } cases[] = {
      {Rect(10, 20, 30, 40), 30, 40, 10, 20},
      {Rect(190, 90, 50, 50), 10, 10, 190, 90},  // clipped at the far edges
      {Rect(-5, -5, 10, 10), 5, 5, 0, 0},        // clipped at the near edges
  };
  // Clipping happens before the cut. The rectangle at 190, 90 has only 10 units left on each axis
  // of the 200 x 100 image, and the one at -5, -5 loses its first 5 and starts at 0, 0.
  for (const auto& c : cases) {
    const MultiScaleImage part = SubsetMultiScaleImage(image, c.rect);
    ASSERT_EQ(part.image_reps().size(), 2u);
    for (const ImageRep& rep : part.image_reps()) {
      // rep.width() is in units, so the same number is expected at both scales although the scale
      // 2 bitmap has twice the pixels.
      EXPECT_EQ(rep.width(), c.width) << rep.scale();
      EXPECT_EQ(rep.height(), c.height) << rep.scale();
      EXPECT_EQ(rep.bitmap().pixels()[0], static_cast<uint8_t>(c.first_x * rep.scale()));
      EXPECT_EQ(rep.bitmap().pixels()[1], static_cast<uint8_t>(c.first_y * rep.scale()));
    }
  }
  // A rectangle beyond the 200-unit width and one without area both leave nothing, and the result
  // is an empty image.
  EXPECT_TRUE(SubsetMultiScaleImage(image, Rect(300, 0, 10, 10)).IsEmpty());
  EXPECT_TRUE(SubsetMultiScaleImage(image, Rect(0, 0, 0, 10)).IsEmpty());
}

}  // namespace
}  // namespace gfx
