/*
 * Writes small documents as PDF bytes and mostly reads them back through Poppler, so that page
 * counts, text, sizes and outlines are judged by an independent reader. A PdfWriter is built from
 * content, page setup and a URL; it knows its page count before anything is written, and Write
 * then takes the zero-based indexes of the pages wanted. Load and PageText turn the bytes back
 * into something to compare.
 */
#include "engine/printing/pdf_writer.h"

#include <gtest/gtest.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <memory>
#include <string>

namespace printing {
namespace {

using Kind = gfx::DocumentBlock::Kind;

// Three pages: each paragraph asks for a page of its own.
gfx::DocumentContent ThreePages() {
  gfx::DocumentContent content;
  content.title = "Three";
  content.blocks = {{Kind::kHeading, 1, "Alpha heading", false},
                    {Kind::kParagraph, 0, "Bravo paragraph", true},
                    {Kind::kParagraph, 0, "Charlie paragraph", true}};
  return content;
}

// The document takes the bytes over.
std::unique_ptr<poppler::document> Load(const std::vector<uint8_t>& pdf) {
  // Poppler's byte array holds char, so the bytes are copied; the caller's vector stays whole and
  // can still be searched, as the outline test does.
  poppler::byte_array data(pdf.begin(), pdf.end());
  // Null when Poppler can't read the data, hence the ASSERT after each Load.
  return std::unique_ptr<poppler::document>(poppler::document::load_from_data(&data));
}

std::string PageText(poppler::document& document, int index) {
  // create_page hands over ownership, so the page is held in a unique_ptr.
  std::unique_ptr<poppler::page> page(document.create_page(index));
  poppler::byte_array text = page->text().to_utf8();
  return std::string(text.begin(), text.end());
}

TEST(PdfWriterTest, WritesTheAskedPagesWithTheirText) {
  PdfWriter writer(ThreePages(), PdfPageSetup(), "file:///three.html");
  ASSERT_EQ(writer.page_count(), 3);
  const std::vector<uint8_t> all = writer.Write({0, 1, 2});
  // Guards the begin() + 5 below.
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(std::string(all.begin(), all.begin() + 5), "%PDF-");
  std::unique_ptr<poppler::document> document = Load(all);
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pages(), 3);
  EXPECT_NE(PageText(*document, 0).find("Alpha heading"), std::string::npos);
  EXPECT_NE(PageText(*document, 2).find("Charlie paragraph"), std::string::npos);

  // The same writer is used again: index 1 of the document becomes the only page of the new file.
  std::unique_ptr<poppler::document> second = Load(writer.Write({1}));
  ASSERT_TRUE(second);
  ASSERT_EQ(second->pages(), 1);
  EXPECT_NE(PageText(*second, 0).find("Bravo paragraph"), std::string::npos);
  EXPECT_EQ(PageText(*second, 0).find("Alpha"), std::string::npos);
}

TEST(PdfWriterTest, PaperSizeOrientationAndLongTextDecideThePages) {
  PrintToPdfParams params;
  params.landscape = true;
  PdfWriter turned(ThreePages(), PdfPageSetup::FromParams(params), "");
  std::unique_ptr<poppler::document> document = Load(turned.Write({0}));
  ASSERT_TRUE(document);
  std::unique_ptr<poppler::page> page(document->create_page(0));
  EXPECT_GT(page->page_rect().width(), page->page_rect().height());
  // The long side of Letter paper, 11 inches at 72 points each, is now the width: 792.
  EXPECT_NEAR(page->page_rect().width(), 11 * 72, 0.5);

  gfx::DocumentContent long_text;
  // No paragraph asks for a new page, so the page count depends only on how much fits.
  for (int i = 0; i < 200; ++i) long_text.blocks.push_back({Kind::kParagraph, 0, "line " + std::to_string(i), false});
  PdfPageSetup setup;
  const int on_letter = PdfWriter(long_text, setup, "").page_count();
  setup.scale = 0.5;
  const int at_half_scale = PdfWriter(long_text, setup, "").page_count();
  // Put back so that the margins alone explain the higher count.
  setup.scale = 1;
  setup.margin_top = setup.margin_bottom = 200;
  const int with_margins = PdfWriter(long_text, setup, "").page_count();
  EXPECT_GT(on_letter, 2);
  EXPECT_LT(at_half_scale, on_letter);
  EXPECT_GT(with_margins, on_letter);
}

TEST(PdfWriterTest, HeaderAndFooterOnEveryPageCarryThePageNumbers) {
  PdfPageSetup setup;
  setup.margin_top = setup.margin_bottom = 36;
  setup.header_footer = true;
  setup.header_template = R"(<div>Head <span class="title"></span></div>)";
  setup.footer_template = R"(Page <span class=pageNumber></span> of <span class="totalPages"></span>)";
  PdfWriter writer(ThreePages(), setup, "");
  // Numbers come from the whole document, not from the pages written: the second page of this file
  // says "Page 3 of 3".
  std::unique_ptr<poppler::document> document = Load(writer.Write({0, 2}));
  ASSERT_TRUE(document);
  ASSERT_EQ(document->pages(), 2);
  EXPECT_NE(PageText(*document, 0).find("Head Three"), std::string::npos);
  EXPECT_NE(PageText(*document, 0).find("Page 1 of 3"), std::string::npos);
  EXPECT_NE(PageText(*document, 1).find("Head Three"), std::string::npos);
  EXPECT_NE(PageText(*document, 1).find("Page 3 of 3"), std::string::npos);
}

TEST(PdfWriterTest, OutlineListsTheHeadingsAndTaggingAddsAStructureTree) {
  PdfPageSetup setup;
  setup.outline = true;
  setup.tagged = true;
  const std::vector<uint8_t> pdf = PdfWriter(ThreePages(), setup, "").Write({0, 1, 2});
  std::unique_ptr<poppler::document> document = Load(pdf);
  ASSERT_TRUE(document);
  std::unique_ptr<poppler::toc> outline(document->create_toc());
  ASSERT_TRUE(outline);
  // The items belong to the outline object, which must outlive this vector.
  std::vector<poppler::toc_item*> items = outline->root()->children();
  ASSERT_EQ(items.size(), 1u);
  poppler::byte_array title = items[0]->title().to_utf8();
  EXPECT_EQ(std::string(title.begin(), title.end()), "Alpha heading");
  // Searches the raw bytes, so it relies on the writer leaving this name uncompressed.
  EXPECT_NE(std::string(pdf.begin(), pdf.end()).find("/StructTreeRoot"), std::string::npos);

  const std::vector<uint8_t> plain = PdfWriter(ThreePages(), PdfPageSetup(), "").Write({0});
  EXPECT_EQ(std::string(plain.begin(), plain.end()).find("/StructTreeRoot"), std::string::npos);
}

// An element gets its value from any matching word in its class list, quoted or not, so "x url y"
// gives "u". The value goes in front of the element's own text, hence "Tignored", and a newline
// followed by a break shrinks to one space.
TEST(PdfWriterTest, TemplatesShowTheirValuesAndTextWithoutMarkup) {
  struct Case {
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"<span class='pageNumber'></span>/<span class=\"totalPages\"></span>", "2/7"},
      {"<b class=\"x url y\"></b> &amp; <i>t</i>", "u & t"},
      {"<p class=title>ignored</p>", "Tignored"},
      {"<span class=date></span>", "D"},
      {"a\n<br/>b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfWriter::ExpandTemplate(c.html, "D", "T", "u", 2, 7), c.text) << c.html;
}

}  // namespace
}  // namespace printing
