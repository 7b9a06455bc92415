#include <gtest/gtest.h>

#include <string>

#include "engine/content/common/document_content_json.h"
#include "engine/content/renderer/document_content_reader.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"

namespace content {
namespace {

using Kind = gfx::DocumentBlock::Kind;

gfx::DocumentContent Read(const std::string& html) {
  dom::Document document;
  dom::BuildTreeFromHtml(html, document, nullptr);
  return ReadDocumentContent(document);
}

TEST(DocumentContentTest, BlocksComeInDocumentOrderWithTheirKindsAndFoldedText) {
  const gfx::DocumentContent content = Read(
      "<title>T</title><style>p{}</style><body style='background-color: #102030'>"
      "lead <b>in</b><h2>Head\n  line</h2><p>one <i>two</i>  three<div>inner</div>tail</p>"
      "<script>var hidden = 1;</script><pre>\n a  b\n c</pre>"
      "<p style='page-break-before: always'></p><p>after</p><div style='break-before:page'><p>x</p></div>");
  EXPECT_EQ(content.title, "T");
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
  };
  for (const char* json : refused) EXPECT_FALSE(DocumentContentFromJson(json)) << json;
}

}  // namespace
}  // namespace content
