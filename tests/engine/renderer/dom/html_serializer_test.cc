/*
 * Parses HTML into a Document and compares the text that SerializeDocument writes back with whole
 * expected strings, so a lost implied element, quote or escape fails. Two tests pass callbacks
 * that replace attribute values or style texts, where nullopt keeps what was parsed. The last test
 * builds its tree by hand, since it is about depth and not about parsing.
 */
#include "engine/renderer/dom/html_serializer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/dom/node.h"

namespace dom {
namespace {

std::string Serialized(std::string_view html, const AttributeRewriter& rewrite = {}) {
  Document document;
  BuildTreeFromHtml(html, document, nullptr);
  return SerializeDocument(document, rewrite);
}

TEST(HtmlSerializerTest, WritesTheTreeBackAsTheHtmlRulesSerializeIt) {
  struct Case {
    const char* html;
    const char* serialized;
  } cases[] = {
      // The parser's implied elements are written out.
      {"<!doctype html><p>a", "<!DOCTYPE html><html><head></head><body><p>a</p></body></html>"},
      // Text and attributes escaped, each its own way.
      {"<p title='a\"b&amp;c<d'>1 &lt; 2 &amp;&gt; &quot;</p>",
       "<html><head></head><body><p title=\"a&quot;b&amp;c<d\">1 &lt; 2 &amp;&gt; \"</p></body></html>"},
      {"<p>a&nbsp;b</p>", "<html><head></head><body><p>a&nbsp;b</p></body></html>"},
      // Void elements end without an end tag; raw text stays as it is.
      {"<p>x<br>y<img src=i.png></p>", "<html><head></head><body><p>x<br>y<img src=\"i.png\"></p></body></html>"},
      {"<script>if (a < b && c) x('</p>');</script>",
       "<html><head><script>if (a < b && c) x('</p>');</script></head><body></body></html>"},
      {"<!-- note --><p>", "<!-- note --><html><head></head><body><p></p></body></html>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Serialized(c.html), c.serialized) << c.html;
}

TEST(HtmlSerializerTest, TheRewriterReplacesTheValuesItNames) {
  const std::string html =
      Serialized("<iframe src=a.html></iframe><a href=a.html title=a.html>",
                 [](std::string_view name, std::string_view value) -> std::optional<std::string> {
                   // The title holds the same value as the two links, so only the name passed to
                   // the callback can keep it from being replaced.
                   if (name == "title") return std::nullopt;
                   return value == "a.html" ? std::optional<std::string>("saved/1.html") : std::nullopt;
                 });
  EXPECT_EQ(html,
            "<html><head></head><body><iframe src=\"saved/1.html\"></iframe>"
            "<a href=\"saved/1.html\" title=\"a.html\"></a></body></html>");
}

TEST(HtmlSerializerTest, TheStyleRewriterReplacesOnlyTheTextsOfStyleElements) {
  Document document;
  BuildTreeFromHtml("<style>a{}</style><script>a{}</script><p>a{}</p><style>b{}</style>", document, nullptr);
  const std::string html = SerializeDocument(document, {}, [](std::string_view text) -> std::optional<std::string> {
    // The script and the paragraph hold the same text as the first style, so only the kind of
    // element keeps them as they are. The new text has a '<' that must come out unescaped, because
    // style content is raw text.
    if (text == "a{}") return "x<y>{}";
    return std::nullopt;
  });
  EXPECT_EQ(html,
            "<html><head><style>x<y>{}</style><script>a{}</script></head><body><p>a{}</p><style>b{}</style>"
            "</body></html>");
}

TEST(HtmlSerializerTest, AHundredThousandNestedElementsAreWrittenWithoutRecursion) {
  Document document;
  Node* parent = &document.root();
  for (int i = 0; i < 100000; ++i) {
    Node& child = document.CreateElement("div");
    ASSERT_TRUE(parent->AppendChild(child));
    parent = &child;
  }
  parent->AppendChild(document.CreateText("deep"));
  const std::string html = SerializeDocument(document);
  // Each div adds 11 characters and the text 4, which makes 1100004. No html or body is counted,
  // because nothing was parsed here.
  EXPECT_EQ(html.size(), 100000 * std::string("<div></div>").size() + 4);
  // All the start tags, 5 characters each, come before the text, so it begins at 500000.
  EXPECT_EQ(html.substr(100000 * 5, 4), "deep");
  // A subtree alone, the node itself included.
  EXPECT_EQ(SerializeNode(*parent), "<div>deep</div>");
}

}  // namespace
}  // namespace dom
