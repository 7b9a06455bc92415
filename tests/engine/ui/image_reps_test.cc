/*
 * Adds representations to an image from raw pixels, from PNG bytes and from files with scale
 * markers in their names. Files come through a function pointer, so the tests serve them from a
 * map and record each path requested. A plain path is expanded into its scale variants, while a
 * path that already carries a marker is read alone. The map and the record are globals, so tests
 * that use them must set or clear them first.
 */
#include "engine/ui/image_reps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ui {
namespace {

// Both optionals are dereferenced unchecked, so side has to be a size that can be allocated and
// encoded.
std::vector<uint8_t> PngOf(uint32_t side) {
  return *gfx::PngCodec::Encode(
      *gfx::Bitmap::Allocate(side, side, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied));
}

// The files a test reader serves, and every path it was asked for.
std::map<std::string, std::string> g_files;
std::vector<std::string> g_asked;

// The path is recorded before the lookup, so requests for missing files count too. On a miss the
// contents are left untouched.
bool ReadTestFile(const base::FilePath& path, std::string* contents) {
  g_asked.push_back(path.value());
  auto it = g_files.find(path.value());
  if (it == g_files.end()) return false;
  *contents = it->second;
  return true;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keeps the stored order, so the comparisons below also check that representations lie in
// ascending scale.
std::vector<float> Scales(const gfx::MultiScaleImage& image) {
  std::vector<float> scales;
  for (const gfx::ImageRep& rep : image.image_reps()) scales.push_back(rep.scale());
  return scales;
}

TEST(ImageRepsTest, RawPixelsNeedAtLeastWidthTimesFourTimesHeightBytes) {
  const struct {
    size_t length;
    int width, height;
    bool added;
  } cases[] = {
      {16, 2, 2, true},  {17, 2, 2, true},   {15, 2, 2, false},
      {16, 0, 2, false}, {16, 2, -2, false}, {16, 65536, 65536, false},  // 2^34 bytes wanted: no 32-bit wrap to 0
  };
  // 2 x 2 pixels need 16 bytes: 15 are refused, and 17 are accepted with the surplus left out.
  // Zero and negative sides are refused even though the buffer itself is long enough.
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(c.length, 7);
    gfx::MultiScaleImage image;
    EXPECT_EQ(AddImageRepFromBuffer(&image, bytes.data(), bytes.size(), c.width, c.height, 2.0), c.added)
        << c.length << " bytes, " << c.width << " x " << c.height;
    if (c.added) {
      ASSERT_EQ(image.image_reps().size(), 1u);
      EXPECT_EQ(image.image_reps()[0].scale(), 2.0f);
      EXPECT_EQ(image.image_reps()[0].bitmap().pixels(), std::vector<uint8_t>(16, 7));
    }
  }
}

// Read as raw pixels, 100 x 100 would need 40000 bytes and fail, so success shows that the PNG was
// recognised before the size was looked at.
TEST(ImageRepsTest, APngBufferIgnoresTheGivenSize) {
  const std::vector<uint8_t> png = PngOf(3);
  gfx::MultiScaleImage image;
  ASSERT_TRUE(AddImageRepFromBuffer(&image, png.data(), png.size(), 100, 100, 1.0));
  EXPECT_EQ(image.image_reps()[0].bitmap().width(), 3u);
}

TEST(ImageRepsTest, APathReadsItsScaleVariantsAndAMarkedNameReadsItselfAlone) {
  g_files = {{"/img/icon.png", AsString(PngOf(4))},
             {"/img/icon@2x.png", AsString(PngOf(8))},
             {"/img/icon@1.5x.png", AsString(PngOf(6))}};
  g_asked.clear();
  gfx::MultiScaleImage image;
  EXPECT_TRUE(AddImageRepsFromPath(&image, base::FilePath("/img/icon.png"), &ReadTestFile));
  EXPECT_EQ(Scales(image), (std::vector<float>{1.0f, 1.5f, 2.0f}));
  // One request for the plain name and one for each suffix, whether or not the file exists, so
  // missing variants are skipped without ending the search.
  EXPECT_EQ(g_asked.size(), 1u + std::size(kScaleSuffixes));

  const struct {
    const char* path;
    std::vector<float> scales;
  } marked[] = {{"/img/icon@2x.png", {2.0f}}, {"/img/icon@1.5x.png", {1.5f}}, {"/img/missing@3x.png", {}}};
  // The scale comes from the marker in the name: @1.5x gives 1.5. The missing @3x file makes the
  // call return false, with no fallback to another name.
  for (const auto& c : marked) {
    g_asked.clear();
    gfx::MultiScaleImage alone;
    EXPECT_EQ(AddImageRepsFromPath(&alone, base::FilePath(c.path), &ReadTestFile), !c.scales.empty()) << c.path;
    EXPECT_EQ(Scales(alone), c.scales) << c.path;
    EXPECT_EQ(g_asked, std::vector<std::string>{c.path});
  }
  g_files.clear();
}

}  // namespace
}  // namespace ui
