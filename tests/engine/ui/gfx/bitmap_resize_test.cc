/*
 * Checks bitmap resizing by properties that hold whatever the exact kernel weights are. A solid
 * image must keep its colour right up to the edges, a hard edge must come out differently at
 * neighbouring quality levels, and unusable sources or targets must give no bitmap. No resampled
 * pixel near an edge is compared with a fixed value, so a kernel can be tuned without touching the
 * tests.
 */
#include "engine/ui/gfx/bitmap_resize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gfx {
namespace {

constexpr ResizeQuality kQualities[] = {ResizeQuality::kGood, ResizeQuality::kBetter, ResizeQuality::kBest};

std::string Name(ResizeQuality quality) {
  return quality == ResizeQuality::kGood ? "good" : quality == ResizeQuality::kBetter ? "better" : "best";
}

// Straight (200, 100, 50) at alpha 128, premultiplied.
Bitmap SolidBitmap(uint32_t width, uint32_t height) {
  Bitmap bitmap = *Bitmap::Allocate(width, height, ColorType::kBgra8888, AlphaType::kPremultiplied);
  for (size_t i = 0; i < bitmap.pixels().size(); i += 4) {
    // Bytes are stored as B, G, R, A, each colour scaled by 128 / 255: 50 becomes 25, 100 becomes
    // 50 and 200 becomes 100.
    bitmap.pixels()[i] = 25;
    bitmap.pixels()[i + 1] = 50;
    bitmap.pixels()[i + 2] = 100;
    bitmap.pixels()[i + 3] = 128;
  }
  return bitmap;
}

TEST(BitmapResizeTest, ASolidImageStaysSolidToItsEdgesAtEveryQualityAndSize) {
  const Bitmap source = SolidBitmap(40, 20);
  // Half, double, an uneven ratio that shrinks one side and stretches the other, a single pixel,
  // and the source's own size.
  const struct { uint32_t width, height; } sizes[] = {{20, 10}, {80, 40}, {7, 33}, {1, 1}, {40, 20}};
  for (ResizeQuality quality : kQualities) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(Name(quality) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
      std::optional<Bitmap> resized = ResizeBitmap(source, size.width, size.height, quality);
      ASSERT_TRUE(resized);
      EXPECT_EQ(resized->width(), size.width);
      EXPECT_EQ(resized->height(), size.height);
      EXPECT_EQ(resized->alpha_type(), AlphaType::kPremultiplied);
      for (size_t i = 0; i < resized->pixels().size(); ++i) {
        // The source is solid, so its first four bytes stand for every pixel and i % 4 picks the
        // channel. A kernel that blended in transparent black beyond the border would miss by more
        // than the 1 allowed for rounding.
        ASSERT_LE(std::abs(resized->pixels()[i] - source.pixels()[i % 4]), 1) << "byte " << i;
      }
    }
  }
}

TEST(BitmapResizeTest, TheLevelsResampleDifferently) {
  // A hard vertical edge: the kernels spread it over different widths.
  Bitmap source = *Bitmap::Allocate(32, 4, ColorType::kBgra8888, AlphaType::kOpaque);
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      uint8_t* pixel = source.pixels().data() + y * source.row_bytes() + x * 4;
      // Columns 0 to 15 are black and 16 to 31 white, which puts the edge at column 6 of the 12 in
      // the result.
      pixel[0] = pixel[1] = pixel[2] = x < 16 ? 0 : 255;
      pixel[3] = 255;
    }
  }
  std::optional<Bitmap> good = ResizeBitmap(source, 12, 4, ResizeQuality::kGood);
  std::optional<Bitmap> better = ResizeBitmap(source, 12, 4, ResizeQuality::kBetter);
  std::optional<Bitmap> best = ResizeBitmap(source, 12, 4, ResizeQuality::kBest);
  ASSERT_TRUE(good && better && best);
  // Only neighbouring levels are compared, so each step up in quality has to change the output.
  EXPECT_NE(good->pixels(), better->pixels());
  EXPECT_NE(better->pixels(), best->pixels());
  // Far from the edge every level keeps the two colours.
  for (const Bitmap* bitmap : {&*good, &*better, &*best}) {
    EXPECT_EQ(bitmap->pixels()[0], 0);
    // Byte 44 is the blue byte of the last column in the first row.
    EXPECT_EQ(bitmap->pixels()[11 * 4], 255);
  }
}

TEST(BitmapResizeTest, RefusesEmptySourcesZeroSidesAndTargetsBeyondTheLimits) {
  const Bitmap source = SolidBitmap(4, 4);
  EXPECT_FALSE(ResizeBitmap(Bitmap(), 4, 4, ResizeQuality::kGood));
  EXPECT_FALSE(ResizeBitmap(source, 0, 4, ResizeQuality::kGood));
  EXPECT_FALSE(ResizeBitmap(source, 4, 0, ResizeQuality::kBest));
  // At four bytes per pixel this would take 40,000,000,000 bytes; the answer must be an empty
  // optional, not a failed allocation.
  EXPECT_FALSE(ResizeBitmap(source, 100000, 100000, ResizeQuality::kBest));
}

}  // namespace
}  // namespace gfx
