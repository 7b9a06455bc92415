/*
 * Checks how an image holding one bitmap per scale stores, replaces and looks up its
 * representations. Copies are handles on shared storage, so adding through one shows in the
 * others. Lookup does not resample: it returns the best stored representation, or null when there
 * is none.
 */
#include "engine/ui/gfx/multi_scale_image.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

// Makes a square bitmap of the given pixel side; at scale 2, 64 pixels count as 32 units.
ImageRep Rep(uint32_t pixels, float scale) {
  return ImageRep(*Bitmap::Allocate(pixels, pixels, ColorType::kBgra8888, AlphaType::kPremultiplied), scale);
}

TEST(MultiScaleImageTest, CopiesShareTheRepresentations) {
  MultiScaleImage image;
  // The copy is taken while the image is still empty, so storage has to be shared from the start
  // and not only once something is in it.
  MultiScaleImage copy = image;
  copy.AddRepresentation(Rep(64, 2.0f));
  EXPECT_TRUE(image.SharesStorageWith(copy));
  ASSERT_EQ(image.image_reps().size(), 1u);
  EXPECT_EQ(image.width(), 32);
  EXPECT_EQ(image.height(), 32);
}

TEST(MultiScaleImageTest, ScaleZeroCountsAsOneAndASameScaleReplaces) {
  MultiScaleImage image;
  image.AddRepresentation(Rep(10, 0.0f));
  // Scale 0 was stored as 1, so this 12-pixel bitmap replaces the 10-pixel one instead of joining
  // it.
  image.AddRepresentation(Rep(12, 1.0f));
  image.AddRepresentation(ImageRep());  // null: not added
  ASSERT_EQ(image.image_reps().size(), 1u);
  EXPECT_EQ(image.image_reps()[0].scale(), 1.0f);
  EXPECT_EQ(image.image_reps()[0].bitmap().width(), 12u);
}

TEST(MultiScaleImageTest, ARepresentationServesItsScaleElseTheSmallestLargerElseTheLargest) {
  MultiScaleImage image;
  // Added out of order, so the lookup cannot lean on insertion order. Asking for 1.5 gives 2,
  // which can be scaled down without losing detail, and asking for 4 falls back to 3.
  image.AddRepresentation(Rep(30, 3.0f));
  image.AddRepresentation(Rep(10, 1.0f));
  image.AddRepresentation(Rep(20, 2.0f));
  const struct {
    float asked;
    float served;
  } cases[] = {{1.0f, 1.0f}, {1.5f, 2.0f}, {0.5f, 1.0f}, {2.5f, 3.0f}, {4.0f, 3.0f}};
  for (const auto& c : cases) {
    const ImageRep* rep = image.GetRepresentation(c.asked);
    ASSERT_TRUE(rep) << c.asked;
    EXPECT_EQ(rep->scale(), c.served) << c.asked;
  }
  EXPECT_EQ(MultiScaleImage().GetRepresentation(1.0f), nullptr);
  EXPECT_EQ(MultiScaleImage().width(), 0);
}

}  // namespace
}  // namespace gfx
