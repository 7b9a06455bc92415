/*
 * Checks the layout and painting of simple documents. A DocumentPainter lays blocks out for a
 * width and an optional page height, then answers for page count, content height and the place of
 * each block; PaintToBitmap draws content into a bitmap of scaled size. The checks look for ink in
 * bands and compare layouts with each other instead of matching glyph pixels, so they don't hang
 * on the exact shapes of a font.
 */
#include "engine/ui/gfx/document_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace gfx {
namespace {

DocumentContent Paragraphs(int count, const std::string& text) {
  DocumentContent content;
  for (int i = 0; i < count; ++i) content.blocks.push_back({DocumentBlock::Kind::kParagraph, 0, text, false});
  return content;
}

// The pixel's bytes as stored: premultiplied B, G, R, A.
uint32_t PixelAt(const Bitmap& bitmap, uint32_t x, uint32_t y) {
  const uint8_t* p = bitmap.pixels().data() + y * bitmap.row_bytes() + x * 4;
  // The packed value reads as 0xAARRGGBB and can be compared with background_argb directly, as
  // long as the background is opaque. Each byte is widened first because shifting a promoted int
  // left by 24 could reach its sign bit.
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// How many pixels of the rows [top, bottom) differ from `background`.
int InkedPixels(const Bitmap& bitmap, uint32_t top, uint32_t bottom, uint32_t background) {
  int inked = 0;
  // Stops at the bitmap's last row, so a band may reach past the bottom.
  for (uint32_t y = top; y < bottom && y < bitmap.height(); ++y) {
    for (uint32_t x = 0; x < bitmap.width(); ++x) inked += PixelAt(bitmap, x, y) != background;
  }
  return inked;
}

TEST(DocumentPainterTest, BitmapHasTheScaledSizeTheBackgroundAndTheTextAtTheTop) {
  DocumentContent content = Paragraphs(1, "Hello painter");
  content.background_argb = 0xFF2060A0;
  std::optional<Bitmap> bitmap = DocumentPainter::PaintToBitmap(content, Size(120, 90), 1.5f);
  ASSERT_TRUE(bitmap);
  // 120 * 1.5 = 180, and 90 * 1.5 = 135 below.
  EXPECT_EQ(bitmap->width(), 180u);
  EXPECT_EQ(bitmap->height(), 135u);
  // One line of 16px text after the body margin: ink in the top band, none below it.
  EXPECT_GT(InkedPixels(*bitmap, 0, 45, 0xFF2060A0), 50);
  // Rows here are scaled pixels: 60 is 40 units down the page at scale 1.5. The rows from 45 to 60
  // are left unchecked.
  EXPECT_EQ(InkedPixels(*bitmap, 60, 135, 0xFF2060A0), 0);
  // The bottom right pixel shows that the background fills the whole scaled bitmap.
  EXPECT_EQ(PixelAt(*bitmap, 179, 134), 0xFF2060A0u);
}

TEST(DocumentPainterTest, BitmapOfEmptyOrOversizedAreasIsRefused) {
  const DocumentContent content = Paragraphs(1, "x");
  EXPECT_FALSE(DocumentPainter::PaintToBitmap(content, Size(0, 10), 1));
  EXPECT_FALSE(DocumentPainter::PaintToBitmap(content, Size(10, 10), 0));
  // The scaled size counts: 30000 at scale 2 asks for 60000 pixels across.
  EXPECT_FALSE(DocumentPainter::PaintToBitmap(content, Size(30000, 10), 2));
  // Content without blocks isn't refused; it paints the default background, opaque white.
  std::optional<Bitmap> blank = DocumentPainter::PaintToBitmap(DocumentContent(), Size(10, 10), 1);
  ASSERT_TRUE(blank);
  EXPECT_EQ(InkedPixels(*blank, 0, 10, 0xFFFFFFFF), 0);
}

TEST(DocumentPainterTest, PagesFollowTheTextAndTheAskedBreaks) {
  struct Case {
    const char* name;
    DocumentContent content;
    double page_height;
    // 0 means that the exact count isn't fixed and only has to be above 2.
    int pages;
  };
  DocumentContent with_break = Paragraphs(2, "short");
  with_break.blocks[1].page_break_before = true;
  DocumentContent break_first = Paragraphs(1, "short");
  // A break before the first block has nothing to end, so it must not leave an empty page in
  // front.
  break_first.blocks[0].page_break_before = true;
  const Case cases[] = {
      {"no text", DocumentContent(), 300, 1},
      {"fits", Paragraphs(3, "short"), 300, 1},
      {"overflows", Paragraphs(30, "a line of text"), 300, 0},
      {"endless page", Paragraphs(30, "a line of text"), 0, 1},
      {"asked break", with_break, 300, 2},
      {"break before any text", break_first, 300, 1},
  };
  for (const Case& c : cases) {
    DocumentPainter painter(c.content, 400, c.page_height);
    // Without blocks there is no last one, and size() - 1 would wrap round to a huge index.
    if (!c.content.blocks.empty()) {
      const size_t last = c.content.blocks.size() - 1;
      ASSERT_TRUE(painter.PlacementOf(last)) << c.name;
      // Pages count from 0, so the last block belongs on page_count() - 1; a trailing empty page
      // would fail here.
      EXPECT_EQ(painter.PlacementOf(last)->page, painter.page_count() - 1) << c.name;
    }
    if (c.pages)
      EXPECT_EQ(painter.page_count(), c.pages) << c.name;
    else
      EXPECT_GT(painter.page_count(), 2) << c.name;
  }
}

TEST(DocumentPainterTest, NarrowerWidthWrapsIntoMoreLines) {
  // The space is the only place to break between two long words, which fit side by side at 2000
  // but not at 200.
  const DocumentContent content = Paragraphs(1, std::string(40, 'w') + " " + std::string(40, 'w'));
  DocumentPainter wide(content, 2000);
  DocumentPainter narrow(content, 200);
  // The margin of 15 asks for roughly a whole extra line of 16px text, not just a rounding
  // difference.
  EXPECT_GT(narrow.content_height(), wide.content_height() + 15);
}

}  // namespace
}  // namespace gfx
