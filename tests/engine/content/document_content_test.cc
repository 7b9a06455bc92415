/*
 * Tests how a DOM document is reduced to a title, colours, a flat list of text blocks and a box
 * tree, and how that content travels as JSON. Read parses HTML, builds the box tree and hands both
 * to ReadDocumentContent. The first test fixes the order, kinds and text of the blocks; the second
 * takes contents to JSON and back, compares them whole, and tries texts that must be refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/content/common/document_content_json.h"
#include "engine/content/renderer/document_content_reader.h"
#include "engine/renderer/css/style_resolver.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"

namespace content {
namespace {

using Kind = gfx::DocumentBlock::Kind;

// The blocks, and the box tree of the user-agent sheet alone.
gfx::DocumentContent Read(const std::string& html) {
  dom::Document document;
  dom::BuildTreeFromHtml(html, document, nullptr);
  const css::StyleResolver resolver({}, css::MediaEnvironment(), css::LengthEnvironment());
  const css::BoxTree boxes = css::BuildBoxTree(document, resolver, css::MatchContext());
  return ReadDocumentContent(document, &boxes);
}

TEST(DocumentContentTest, BlocksComeInDocumentOrderWithTheirKindsAndFoldedText) {
  // By HTML's rules the div ends the open p, so "inner" and "tail" become blocks of their own.
  // Script and style text is left out, and pre loses only the newline right after its tag. The
  // empty p gives no block but passes its page break on to "after"; the break on the last div goes
  // to the p inside it.
  const gfx::DocumentContent content = Read(
      "<title>T</title><style>p{}</style><body style='background-color: #102030'>"
      "lead <b>in</b><h2>Head\n  line</h2><p>one <i>two</i>  three<div>inner</div>tail</p>"
      "<script>var hidden = 1;</script><pre>\n a  b\n c</pre>"
      "<p style='page-break-before: always'></p><p>after</p><div style='break-before:page'><p>x</p></div>");
  EXPECT_EQ(content.title, "T");
  // A colour given without alpha becomes opaque, hence the leading 0xFF.
  EXPECT_EQ(content.background_argb, 0xFF102030u);
  EXPECT_TRUE(content.has_document_background);
  const std::vector<gfx::DocumentBlock> expected = {
      {Kind::kParagraph, 0, "lead in", false},       {Kind::kHeading, 2, "Head line", false},
      {Kind::kParagraph, 0, "one two three", false}, {Kind::kParagraph, 0, "inner", false},
      {Kind::kParagraph, 0, "tail", false},          {Kind::kPreformatted, 0, " a  b\n c", false},
      {Kind::kParagraph, 0, "after", true},          {Kind::kParagraph, 0, "x", true},
  };
  EXPECT_EQ(content.blocks, expected);
}

TEST(DocumentContentTest, JsonCarriesTheContentAndRefusesAnyOtherShape) {
  gfx::DocumentContent content = Read("<body bgcolor=red><h1>A</h1><p>b \xC3\xA9</p>");
  content.text_argb = 0xFF00FF00;
  EXPECT_EQ(content.background_argb, 0xFFFF0000u);
  EXPECT_EQ(DocumentContentFromJson(DocumentContentToJson(content)), content);
  // A document without a background of its own says so, and so does JSON without the key.
  const gfx::DocumentContent plain = Read("<p>plain");
  EXPECT_FALSE(plain.has_document_background);
  EXPECT_EQ(DocumentContentFromJson(DocumentContentToJson(plain)), plain);
  EXPECT_EQ(DocumentContentFromJson(R"({"background":1,"text":1,"title":"","blocks":[]})")->has_document_background,
            false);
  // A scrolled box and a replaced element's pixels travel too.
  gfx::DocumentContent shown = Read("<div>a</div><canvas></canvas>");
  ASSERT_TRUE(shown.boxes);
  layout::Box& body = *shown.boxes->children.back();
  body.scroll_top = 12.5;
  std::optional<gfx::Bitmap> pixels =
      gfx::Bitmap::Allocate(2, 1, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
  // Two BGRA pixels, opaque red and then opaque blue.
  pixels->pixels() = {0, 0, 255, 255, 255, 0, 0, 255};
  // The canvas, in the anonymous block beside the div.
  layout::Box& canvas = *body.children.back()->children.front();
  // A canvas without a width attribute is 300 pixels wide, so this confirms that the walk through
  // the tree ended at the canvas.
  ASSERT_TRUE(canvas.style.width == layout::Length::Px(300));
  canvas.image = std::make_shared<const gfx::Bitmap>(*pixels);
  std::optional<gfx::DocumentContent> back = DocumentContentFromJson(DocumentContentToJson(shown));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, shown);
  // The whole comparison above proves only what operator== looks at, so the scroll offset and the
  // pixels are also checked directly.
  EXPECT_EQ(back->boxes->children.back()->scroll_top, 12.5);
  const layout::Box& canvas_back = *back->boxes->children.back()->children.back()->children.front();
  ASSERT_TRUE(canvas_back.image);
  EXPECT_EQ(canvas_back.image->pixels(), pixels->pixels());

  // After the first two, each text keeps the four required keys and spoils one value or adds a bad
  // one. 4294967296 is 2^32, one more than a 32-bit colour can hold. The last two show that an
  // image needs valid base64, and that valid base64 alone is not enough.
  const char* refused[] = {
      "",
      "[]",
      R"({"background":1,"text":1,"title":"","blocks":{}})",
      R"({"background":1,"ownBackground":1,"text":1,"title":"","blocks":[]})",
      R"({"background":-1,"text":1,"title":"","blocks":[]})",
      R"({"background":4294967296,"text":1,"title":"","blocks":[]})",
      R"({"background":1.5,"text":1,"title":"","blocks":[]})",
      R"({"background":1,"text":1,"title":"","blocks":[{"kind":9,"level":0,"text":"","break":false}]})",
      R"({"background":1,"text":1,"title":"","blocks":[{"kind":1,"level":7,"text":"","break":false}]})",
      R"({"background":1,"text":1,"title":"","blocks":[{"kind":0,"level":2,"text":"","break":false}]})",
      R"({"background":1,"text":1,"title":"","blocks":[{"kind":0,"level":0,"text":"","break":1}]})",
      R"({"background":1,"text":1,"title":"","blocks":[],"boxes":[{"k":0,"id":0,"s":"","n":0,"img":"not base64"}]})",
      R"({"background":1,"text":1,"title":"","blocks":[],"boxes":[{"k":0,"id":0,"s":"","n":0,"img":"AAAA"}]})",
  };
  for (const char* json : refused) EXPECT_FALSE(DocumentContentFromJson(json)) << json;
}

}  // namespace
}  // namespace content
