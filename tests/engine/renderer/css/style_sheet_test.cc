/*
 * Checks that style sheet text becomes a flat list of rules, each with its selector text, media
 * condition and declarations, and that damaged or oversized input still ends in a usable result.
 * The declarations of a style attribute are read by a separate function and tested last.
 */
#include "engine/renderer/css/style_sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace css {
namespace {

TEST(StyleSheetTest, ReadsRulesDeclarationsImportanceAndMediaBlocks) {
  const StyleSheet sheet = ParseStyleSheet(R"css(
    /* a comment { with braces } */
    h1, .title > b { COLOR: Red; margin : 0 auto !IMPORTANT ; }
    @import url("x.css");
    @media screen and (min-width: 600px) {
      .card { padding: 4px; content: "a;b}c" }
      @media (prefers-color-scheme: dark) { .card { color: white } }
    }
    @font-face { font-family: X; src: url(x.woff) }
    a[title="x{y}"] { background: url(a;b.png) }
    p { }
  )css");
  // The five are h1, the two .card rules, a and the empty p; @import and @font-face add none.
  ASSERT_EQ(sheet.rules.size(), 5u);
  EXPECT_EQ(sheet.rules[0].selector_text, "h1, .title > b");
  ASSERT_EQ(sheet.rules[0].declarations.size(), 2u);
  EXPECT_EQ(sheet.rules[0].declarations[0].property, "color");
  // The property name is lowercased, but the value keeps its spelling.
  EXPECT_EQ(sheet.rules[0].declarations[0].value, "Red");
  EXPECT_FALSE(sheet.rules[0].declarations[0].important);
  EXPECT_EQ(sheet.rules[0].declarations[1].value, "0 auto");
  EXPECT_TRUE(sheet.rules[0].declarations[1].important);
  EXPECT_EQ(sheet.rules[1].media, "screen and (min-width: 600px)");
  ASSERT_EQ(sheet.rules[1].declarations.size(), 2u);
  EXPECT_EQ(sheet.rules[1].declarations[1].value, "\"a;b}c\"");
  // Nested conditions are joined with "and", so a rule carries its full condition without needing
  // the enclosing blocks.
  EXPECT_EQ(sheet.rules[2].media, "screen and (min-width: 600px) and (prefers-color-scheme: dark)");
  EXPECT_EQ(sheet.rules[3].selector_text, "a[title=\"x{y}\"]");
  // In an unquoted url() the semicolon belongs to the address and does not end the declaration.
  EXPECT_EQ(sheet.rules[3].declarations[0].value, "url(a;b.png)");
  EXPECT_TRUE(sheet.rules[4].declarations.empty());
}

TEST(StyleSheetTest, BrokenAndHugeSheetsEndWithoutLosingWhatCameBefore) {
  // Unclosed blocks, strings and comments end with the text.
  for (const std::string text : {"a { color: red; } b { color: blue", "a { color: red } b { content: \"x",
                                 "a { color: red } /* never closed", "a { color: red } @media (x) { b {"}) {
    const StyleSheet sheet = ParseStyleSheet(text);
    ASSERT_GE(sheet.rules.size(), 1u) << text;
    EXPECT_EQ(sheet.rules[0].declarations[0].value, "red") << text;
  }
  // Deep @media nesting stops at the bound instead of the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "@media all {";
  // The rule lies far below the nesting bound, so it is dropped along with the blocks around it.
  EXPECT_TRUE(ParseStyleSheet(deep + "a { color: red }").rules.empty());
  // 20 MB of rules.
  std::string big;
  while (big.size() < 20u << 20) big += ".c" + std::to_string(big.size()) + " { margin: 1px 2px; color: #123 }\n";
  // A rule takes at most 44 bytes, so 20971520 bytes hold at least 476000 of them.
  EXPECT_GT(ParseStyleSheet(big).rules.size(), 400000u);
}

TEST(StyleSheetTest, DeclarationsOfAStyleAttribute) {
  const std::vector<Declaration> declarations =
      ParseDeclarations("color:red;;  --Custom: 1 ; margin: ; width: 10px ! important; bogus");
  // The empty entry, the margin without a value and the word without a colon are dropped, leaving
  // three.
  ASSERT_EQ(declarations.size(), 3u);
  // Custom property names are case-sensitive, so this one is not lowercased.
  EXPECT_EQ(declarations[1].property, "--Custom");
  EXPECT_EQ(declarations[2].property, "width");
  EXPECT_EQ(declarations[2].value, "10px");
  EXPECT_TRUE(declarations[2].important);
}

}  // namespace
}  // namespace css
