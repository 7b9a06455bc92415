/*
 * Round-trips premultiplied bitmaps through PNG and checks that damaged or oversized input is
 * refused. PNG stores straight colour, so encoding divides by alpha and decoding multiplies again,
 * and the sample pixels must survive both steps exactly. The helpers build a header with a false
 * size but a correct checksum, so that the size itself is what the decoder has to reject.
 */
#include "engine/ui/gfx/png_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace gfx {
namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit from the low end: it starts from all ones
// and returns the complement.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Takes the high byte first, as PNG stores integers: 100000 is 0x000186A0 and becomes 00 01 86 A0.
void PutBigEndian(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A premultiplied pixel in memory order B, G, R, A.
void SetPixel(Bitmap* bitmap, uint32_t x, uint32_t y, std::array<uint8_t, 4> bgra) {
  std::memcpy(bitmap->pixels().data() + y * bitmap->row_bytes() + x * 4, bgra.data(), 4);
}

TEST(PngCodecTest, PremultipliedPixelsSurviveARoundTrip) {
  std::optional<Bitmap> bitmap = Bitmap::Allocate(3, 2, ColorType::kBgra8888, AlphaType::kPremultiplied);
  ASSERT_TRUE(bitmap);
  // No channel exceeds its alpha, as premultiplied colour requires. The pixels cover opaque, fully
  // transparent and partial alpha; 1 at alpha 3 becomes straight 85 and must return to 1.
  SetPixel(&*bitmap, 0, 0, {10, 20, 30, 255});
  SetPixel(&*bitmap, 1, 0, {0, 0, 0, 0});
  SetPixel(&*bitmap, 2, 0, {64, 32, 16, 128});
  SetPixel(&*bitmap, 0, 1, {1, 1, 1, 3});
  SetPixel(&*bitmap, 1, 1, {200, 100, 50, 200});
  SetPixel(&*bitmap, 2, 1, {255, 255, 255, 255});
  std::optional<std::vector<uint8_t>> png = PngCodec::Encode(*bitmap);
  ASSERT_TRUE(png);
  std::optional<Bitmap> decoded = PngCodec::Decode(png->data(), png->size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 3u);
  EXPECT_EQ(decoded->height(), 2u);
  EXPECT_EQ(decoded->color_type(), ColorType::kBgra8888);
  EXPECT_EQ(decoded->alpha_type(), AlphaType::kPremultiplied);
  EXPECT_EQ(decoded->pixels(), bitmap->pixels());
}

TEST(PngCodecTest, RefusesWhatIsNotAWholeImageWithinTheLimits) {
  std::optional<Bitmap> bitmap = Bitmap::Allocate(4, 4, ColorType::kBgra8888, AlphaType::kPremultiplied);
  ASSERT_TRUE(bitmap);
  std::optional<std::vector<uint8_t>> png = PngCodec::Encode(*bitmap);
  ASSERT_TRUE(png);

  std::vector<uint8_t> truncated(png->begin(), png->begin() + png->size() / 2);
  std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  // The header claims 100000 x 100000 pixels (with a valid checksum): refused before any pixel memory exists.
  std::vector<uint8_t> huge = *png;
  // The signature takes 8 bytes and the chunk's length and type 4 each, so the width sits at 16
  // and the height at 20. The checksum at 29 covers the 17 bytes from the type at 12 through the
  // header data, so it is computed after both sizes are written.
  PutBigEndian(huge.data() + 16, 100000);
  PutBigEndian(huge.data() + 20, 100000);
  PutBigEndian(huge.data() + 29, Crc32(huge.data() + 12, 17));

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"truncated", truncated}, {"garbage", garbage}, {"huge", huge}, {"empty", {}}};
  for (const auto& c : cases) {
    EXPECT_FALSE(PngCodec::Decode(c.bytes.data(), c.bytes.size())) << c.name;
  }
  EXPECT_FALSE(PngCodec::Encode(Bitmap())) << "an empty bitmap";
}

}  // namespace
}  // namespace gfx
