/*
 * Encodes small solid bitmaps to JPEG and decodes them again, checking colour, opacity, quality
 * handling and refusals. JPEG is lossy and has no alpha, so the round trip is compared with a
 * tolerance against straight colour. Failure is reported as an empty optional by both directions,
 * and the refusal cases are made by damaging a good encoding.
 */
#include "engine/ui/gfx/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gfx {
namespace {

// The bytes are stored as given under a premultiplied alpha type, so callers pass colour already
// multiplied by a. One flat colour keeps JPEG's loss down to a few steps per byte.
Bitmap SolidBitmap(uint32_t width, uint32_t height, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  Bitmap bitmap = *Bitmap::Allocate(width, height, ColorType::kBgra8888, AlphaType::kPremultiplied);
  for (size_t i = 0; i < bitmap.pixels().size(); i += 4) {
    bitmap.pixels()[i] = b;
    bitmap.pixels()[i + 1] = g;
    bitmap.pixels()[i + 2] = r;
    bitmap.pixels()[i + 3] = a;
  }
  return bitmap;
}

TEST(JpegCodecTest, DecodesWhatItEncodedAsAnOpaqueBitmapOfStraightColour) {
  // Half-transparent premultiplied (40, 80, 120) is straight (80, 160, 240): JPEG keeps the straight colour.
  const Bitmap bitmap = SolidBitmap(16, 8, 40, 80, 120, 128);
  std::optional<std::vector<uint8_t>> jpeg = JpegCodec::Encode(bitmap, 95);
  ASSERT_TRUE(jpeg);
  std::optional<Bitmap> decoded = JpegCodec::Decode(jpeg->data(), jpeg->size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 16u);
  EXPECT_EQ(decoded->height(), 8u);
  EXPECT_EQ(decoded->alpha_type(), AlphaType::kOpaque);
  const uint8_t expected[4] = {80, 160, 240, 255};
  // The tolerance of 3 covers rounding as well as compression: 120 * 255 / 128 is 239.1, not 240.
  // The fourth byte of each pixel must come back as 255.
  for (size_t i = 0; i < decoded->pixels().size(); ++i) {
    ASSERT_LE(std::abs(decoded->pixels()[i] - expected[i % 4]), 3) << "byte " << i;
  }
}

TEST(JpegCodecTest, QualityIsClampedToZeroToHundred) {
  const Bitmap bitmap = SolidBitmap(8, 8, 1, 2, 3, 255);
  const struct {
    int given;
    int same_as;
  } cases[] = {{-5, 0}, {INT32_MIN, 0}, {101, 100}, {INT32_MAX, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(JpegCodec::Encode(bitmap, c.given), JpegCodec::Encode(bitmap, c.same_as)) << c.given;
  }
  // Without this check the comparisons above would also pass for an encoder that ignored quality,
  // or that failed each time and returned equal empty results.
  EXPECT_NE(JpegCodec::Encode(bitmap, 0), JpegCodec::Encode(bitmap, 100));
}

TEST(JpegCodecTest, RefusesWhatIsNotAWholeImageWithinTheLimits) {
  std::optional<std::vector<uint8_t>> jpeg = JpegCodec::Encode(SolidBitmap(8, 8, 0, 0, 0, 255), 50);
  ASSERT_TRUE(jpeg);
  std::vector<uint8_t> huge = *jpeg;
  // The frame header (FF C0, length, precision, height, width) claims 60000 x 60000 pixels.
  bool patched = false;
  // Counting from the marker, the height is at bytes 5 and 6 and the width at 7 and 8, high byte
  // first, and 0xEA60 is 60000. The loop stops at i + 8 so the last patched byte is still inside
  // the vector.
  for (size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xEA;
      huge[i + 6] = huge[i + 8] = 0x60;
      patched = true;
      break;
    }
  }
  // A baseline frame header starts with FF C0. If the encoder wrote another frame type, nothing
  // would be patched and the "huge" case would be an ordinary valid image.
  ASSERT_TRUE(patched);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"header only", std::vector<uint8_t>(jpeg->begin(), jpeg->begin() + 20)},
      {"garbage", {0xFF, 0xD8, 0x00, 0x01, 0x02}},
      {"huge", huge},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(JpegCodec::Decode(c.bytes.data(), c.bytes.size())) << c.name;
  }
  EXPECT_FALSE(JpegCodec::Encode(Bitmap(), 50));
}

}  // namespace
}  // namespace gfx
