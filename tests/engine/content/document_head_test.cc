/*
 * Tests what is read from a parsed document for the browser's own display: the theme colour and
 * the icon addresses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/renderer/document_head_reader.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"

namespace content {
namespace {

TEST(DocumentHeadTest, ThemeColourIsTheFirstDeclaredColourTheParserTakes) {
  struct Case {
    const char* html;
    std::optional<uint32_t> color;
  };
  // The second case shows that the meta name matches in any letter case and that the first usable
  // colour wins over a later one.
  const Case cases[] = {
      {"<meta name=theme-color content='#102030'>", 0xFF102030u},
      {"<meta name=Theme-Color content=red><meta name=theme-color content=blue>", 0xFFFF0000u},
      // A value that is no colour, or none at all, leaves the next one to count.
      {"<meta name=theme-color content='not a colour'><meta name=theme-color><meta name=theme-color content=lime>",
       0xFF00FF00u},
      {"<meta name=description content=red><meta content=red>", std::nullopt},
      {"<p>none</p>", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    dom::Document document;
    dom::BuildTreeFromHtml(c.html, document, nullptr);
    EXPECT_EQ(ReadThemeColor(document), c.color);
  }
}

TEST(DocumentHeadTest, IconsAreTheIconLinksResolvedInDocumentOrder) {
  dom::Document document;
  // The rel value is a list of words compared without case, so "SHORTCUT  icon" counts but "icons"
  // does not. A link without href adds nothing, and one in the body still counts.
  dom::BuildTreeFromHtml(
      "<link rel=icon href=b.png><link rel='SHORTCUT  icon' href='/a.png'><link rel=icons href=no.png>"
      "<link rel=stylesheet href=s.css><link rel=icon><link rel=icon href='https://cdn.test/c.png'>"
      "<body><link rel=icon href=late.png>",
      document, nullptr);
  const std::vector<std::string> expected = {"https://site.test/dir/b.png", "https://site.test/a.png",
                                             "https://cdn.test/c.png", "https://site.test/dir/late.png"};
  // Relative addresses resolve against the page: b.png lands in /dir/, while /a.png starts at the
  // root.
  EXPECT_EQ(ReadIconUrls(document, net::Url("https://site.test/dir/page.html")), expected);
}

}  // namespace
}  // namespace content
