/*
 * Checks an image that may start as PNG bytes or as a multi-scale image and produces the other
 * form when asked. The conversion result is kept in state shared by all copies, so one copy's
 * decoding serves the others. Emptiness is certain only once bytes have been decoded, which makes
 * the order of calls matter for broken data.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include "engine/ui/gfx/png_codec.h"

namespace gfx {
namespace {

// Writes only red and alpha, at offsets 2 and 3 of each B, G, R, A pixel. At full alpha the
// premultiplied and straight values are the same.
Bitmap RedPixels(uint32_t width, uint32_t height) {
  Bitmap bitmap = *Bitmap::Allocate(width, height, ColorType::kBgra8888, AlphaType::kPremultiplied);
  for (size_t i = 0; i < bitmap.pixels().size(); i += 4) {
    bitmap.pixels()[i + 2] = 255;
    bitmap.pixels()[i + 3] = 255;
  }
  return bitmap;
}

TEST(ImageTest, PngBytesAreKeptAsGivenAndDecodedOnDemandForEveryCopy) {
  const Bitmap bitmap = RedPixels(3, 2);
  auto png = base::MakeRefCounted<base::RefCountedBytes>(*PngCodec::Encode(bitmap));
  const Image image = Image::CreateFrom1xPNGBytes(png);
  const Image copy = image;
  EXPECT_FALSE(image.IsEmpty());
  EXPECT_EQ(image.As1xPNGBytes(), png) << "the very bytes, not an encoding of them";
  // The copy is decoded first and the original is asked afterwards, so shared storage can only
  // come from state that both hold.
  const MultiScaleImage reps = copy.AsMultiScaleImage();
  ASSERT_EQ(reps.image_reps().size(), 1u);
  EXPECT_EQ(reps.image_reps()[0].bitmap().pixels(), bitmap.pixels());
  EXPECT_TRUE(image.AsMultiScaleImage().SharesStorageWith(reps)) << "decoded once for all copies";
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
}

TEST(ImageTest, AMultiScaleImageEncodesItsScaleOneRepresentation) {
  MultiScaleImage reps;
  // The scale 2 bitmap goes in first, so an encoder that took the first representation would give
  // a width of 8 instead of 4.
  reps.AddRepresentation(ImageRep(RedPixels(8, 8), 2.0f));
  reps.AddRepresentation(ImageRep(RedPixels(4, 4), 1.0f));
  const Image image(reps);
  scoped_refptr<base::RefCountedBytes> png = image.As1xPNGBytes();
  ASSERT_TRUE(png);
  std::optional<Bitmap> decoded = PngCodec::Decode(png->front(), png->size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 4u);
}

// An image made from an empty MultiScaleImage still reports having one, while null or zero-length
// bytes do not. HasMultiScaleImage() therefore tells which form is held, not whether there is
// anything to draw.
TEST(ImageTest, EmptyImages) {
  const struct {
    const char* name;
    Image image;
    bool has_multi_scale;
  } cases[] = {
      {"default", Image(), false},
      {"null bytes", Image::CreateFrom1xPNGBytes(nullptr), false},
      {"no bytes", Image::CreateFrom1xPNGBytes(base::MakeRefCounted<base::RefCountedBytes>()), false},
      {"no representation", Image(MultiScaleImage()), true},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.image.IsEmpty()) << c.name;
    EXPECT_EQ(c.image.HasMultiScaleImage(), c.has_multi_scale) << c.name;
    EXPECT_FALSE(c.image.As1xPNGBytes()) << c.name;
    EXPECT_TRUE(c.image.AsMultiScaleImage().IsEmpty()) << c.name;
  }
  // Bytes that do not decode are not known to be empty until they are decoded.
  const Image broken = Image::CreateFrom1xPNGBytes(base::MakeRefCounted<base::RefCountedBytes>("xyz"));
  // The decode has to come before the IsEmpty() check below, which relies on its failure having
  // been noted.
  EXPECT_TRUE(broken.AsMultiScaleImage().IsEmpty());
  EXPECT_TRUE(broken.IsEmpty());
}

}  // namespace
}  // namespace gfx
