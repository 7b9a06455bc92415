/*
 * Checks the reading of icon files that a builder makes in memory, and the icon handles created
 * from pixels. ReadIconFile chooses an entry by the requested size and fills an IconImage with
 * either pixels or PNG bytes. When the chosen entry is damaged another one serves, and a file with
 * no readable entry is refused.
 */
#include "engine/win/icon.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/icon_file_builder.h"

namespace win {
namespace {

// The explicit length of 24 keeps the zero bytes, at the first of which a plain C string would
// end. It covers the signature and the header up to the height.
const std::string kFakePng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\0\0\0\x01\0", 24) + "rest";

TEST(IconTest, TheNearestEntryIsRead) {
  const std::string file = testing_support::IconFileBuilder()
                               .AddBitmapEntry(16, 10, 20, 30, 255)
                               .AddBitmapEntry(48, 0, 0, 0, 0)
                               .AddPngEntry(256, kFakePng)
                               .Build();
  // Size 32 is 16 away from both 16 and 48, and the tie goes to the larger. Size 200 is 56 from
  // 256 but 152 from 48.
  const struct {
    int size;
    uint32_t width;
    bool png;
  } cases[] = {{16, 16, false}, {20, 16, false}, {32, 48, false}, {256, 256, true}, {200, 256, true}, {1, 16, false}};
  for (const auto& c : cases) {
    IconImage image;
    ASSERT_TRUE(ReadIconFile(file, c.size, &image)) << c.size;
    EXPECT_EQ(image.width, c.width) << c.size;
    EXPECT_EQ(!image.png.empty(), c.png) << c.size;
  }
  IconImage small;
  ASSERT_TRUE(ReadIconFile(file, 16, &small));
  EXPECT_EQ(small.premultiplied_bgra.size(), 16u * 16 * 4);
  // Alpha 255 leaves the colour unchanged by premultiplication, so the builder's 10 comes back as
  // it was.
  EXPECT_EQ(small.premultiplied_bgra[0], 10);
  EXPECT_EQ(small.premultiplied_bgra[3], 255);
}

TEST(IconTest, DamagedFilesAreRefusedOrFallBackToAnEntryThatReads) {
  const std::string good = testing_support::IconFileBuilder().AddBitmapEntry(16, 1, 2, 3, 255).Build();
  // The 256 entry points past the end: the 16 entry serves instead.
  const std::string broken_nearest = testing_support::IconFileBuilder()
                                         .AddBitmapEntry(16, 1, 2, 3, 255)
                                         .AddPngEntry(256, kFakePng)
                                         .BreakLastOffset()
                                         .Build();
  IconImage image;
  ASSERT_TRUE(ReadIconFile(broken_nearest, 256, &image));
  EXPECT_EQ(image.width, 16u);
  // The cuts fall inside the 6-byte header, one byte short of the end of the 16-byte directory
  // entry (6 + 16 = 22), and inside the image data. The last case changes the type field from icon
  // to cursor.
  for (const std::string& bytes : {std::string(), good.substr(0, 5), good.substr(0, 21), good.substr(0, 40),
                                   std::string("\0\0\2\0\1\0", 6) + good.substr(6)}) {
    IconImage refused;
    EXPECT_FALSE(ReadIconFile(bytes, 16, &refused)) << bytes.size();
  }
}

TEST(IconTest, HandlesOwnTheirImage) {
  // Four pixels of 4 bytes need 16 bytes; 15 are refused.
  EXPECT_EQ(CreateIconFromPixels(2, 2, std::vector<uint8_t>(15)), nullptr);
  HICON icon = CreateIconFromPixels(2, 2, std::vector<uint8_t>(16, 9));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(GetIconImage(icon).width, 2u);
  DestroyIcon(icon);
  DestroyIcon(nullptr);
  EXPECT_EQ(LoadIconFromFile(base::FilePath("/no/such.ico"), 16, 16), nullptr);
}

}  // namespace
}  // namespace win
