/*
 * Builds small documents from HTML and checks how many times a text is found in them, with and
 * without regard to case.
 */
#include "engine/renderer/web/text_search.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"

namespace web {
namespace {

TEST(TextSearchTest, CountsTheBodysTextOutsideScriptsAndStyles) {
  struct Case {
    const char* html;
    const char16_t* text;
    bool match_case;
    int matches;
  };
  // In the first row "apple Apple" gives two matches and the bold "apple" a third; matching case
  // drops the capitalised one. In "aaaa" the text "aa" is found at 0 and 2, since the search goes
  // on after a match and skips the one at 1. An empty text finds nothing.
  const Case cases[] = {
      {"<p>apple Apple</p><p>x<b>apple</b>y</p>", u"apple", false, 3},
      {"<p>apple Apple</p><p>x<b>apple</b>y</p>", u"apple", true, 2},
      {"<p>apple</p><script>var apple;</script><style>.apple{}</style>", u"apple", false, 1},
      {"<p>aaaa</p>", u"aa", false, 2},                         // matches do not overlap
      {"<p>ab</p><p>c</p>", u"bc", false, 0},                   // one text node at a time
      {"<title>apple</title><p>pear</p>", u"apple", false, 0},  // the head is not searched
      {"<p>apple</p>", u"", false, 0},
      {"<p>\xc3\xa9t\xc3\xa9</p>", u"\u00e9", false, 2},
  };
  // Each row gets a new document, so text from earlier rows cannot add to its count.
  for (const Case& c : cases) {
    dom::Document document;
    dom::BuildTreeFromHtml(c.html, document, nullptr);
    EXPECT_EQ(CountTextMatches(document, c.text, c.match_case), c.matches) << c.html;
  }
}

}  // namespace
}  // namespace web
