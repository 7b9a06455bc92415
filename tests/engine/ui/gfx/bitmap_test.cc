/*
 * Checks the byte form of a bitmap and the limits on its size. Serialized bitmaps must read back
 * equal, while a header whose sizes, types or payload length don't agree must give no bitmap. The
 * refusals use headers built by hand, since SerializeBitmap starts from a bitmap that already
 * exists.
 */
#include "engine/ui/gfx/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gfx {
namespace {

// Lays out the 14 packed bytes before the pixels: width at 0, height at 4, colour type at 8, alpha
// type at 9 and row bytes at 10. The fields are copied with memcpy as the last one isn't aligned.
std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint8_t color, uint8_t alpha, uint32_t row_bytes) {
  std::vector<uint8_t> bytes(14);
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  bytes[8] = color;
  bytes[9] = alpha;
  std::memcpy(bytes.data() + 10, &row_bytes, 4);
  return bytes;
}

TEST(BitmapTest, SerializedBitmapsReadBackEqual) {
  for (ColorType color : {ColorType::kRgba8888, ColorType::kBgra8888, ColorType::kAlpha8}) {
    std::optional<Bitmap> bitmap = Bitmap::Allocate(3, 2, color, AlphaType::kUnpremultiplied);
    ASSERT_TRUE(bitmap);
    for (size_t i = 0; i < bitmap->pixels().size(); ++i) bitmap->pixels()[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> bytes = SerializeBitmap(*bitmap);
    std::optional<Bitmap> copy = DeserializeBitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, *bitmap);
  }
  // Rows may be padded.
  std::vector<uint8_t> padded = Header(1, 2, 2, 2, 8);
  padded.resize(padded.size() + 16, 1);
  std::optional<Bitmap> read = DeserializeBitmap(padded.data(), padded.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->row_bytes(), 8u);
}

TEST(BitmapTest, HostileHeadersAreRefusedBeforeAllocating) {
  // Some sizes are picked to wrap: 65536 rows of 262144 bytes make 2^34, which is 0 in 32 bits and
  // would match the missing pixels. The unknown types come with a size of zero, so nothing but the
  // type is wrong.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short header", {1, 2, 3}},
      {"65536 x 65536 with no pixels", Header(65536, 65536, 2, 2, 65536 * 4)},
      {"row bytes that overflow with the height", Header(32768, 32768, 2, 2, 0xFFFFFFFF)},
      {"rows narrower than the width", Header(4, 1, 2, 2, 8)},
      {"more pixels than the header says",
       [] {
         auto b = Header(1, 1, 2, 2, 4);
         b.resize(b.size() + 5);
         return b;
       }()},
      {"fewer pixels than the header says",
       [] {
         auto b = Header(2, 2, 2, 2, 8);
         b.resize(b.size() + 15);
         return b;
       }()},
      {"unknown colour type", Header(0, 0, 9, 2, 0)},
      {"unknown alpha type", Header(0, 0, 2, 0, 0)},
  };
  for (const Case& test : cases) EXPECT_FALSE(DeserializeBitmap(test.bytes.data(), test.bytes.size())) << test.name;
  // A single row is only 262144 bytes, so it is the side length that is refused here and the total
  // below.
  EXPECT_FALSE(Bitmap::Allocate(65536, 1, ColorType::kBgra8888, AlphaType::kOpaque));
  EXPECT_FALSE(Bitmap::Allocate(32768, 32768, ColorType::kBgra8888, AlphaType::kOpaque)) << "4 GiB";
}

}  // namespace
}  // namespace gfx
