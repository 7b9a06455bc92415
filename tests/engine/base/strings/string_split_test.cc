/*
 * Checks how SplitString() cuts text at separators, and how trimming and the dropping of empty
 * pieces work together, for 8-bit and 16-bit strings.
 */
#include "engine/base/strings/string_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

struct SplitCase {
  std::string input;
  WhitespaceHandling whitespace;
  SplitResult result;
  std::vector<std::string> expected;
};

TEST(SplitStringTest, OptionsCombine) {
  // Before empty pieces are dropped, n separators give n + 1 pieces: "a, ,b," has three commas and
  // so "a", " ", "b" and "". Empty input is therefore one empty piece, not none.
  const SplitCase cases[] = {
      {"a,b,c", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", "b", "c"}},
      {"a, ,b,", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", " ", "b", ""}},
      {"a, ,b,", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY, {"a", " ", "b"}},
      // Trimming runs before the empty pieces are dropped, so a piece of spaces goes too.
      {"a, ,b,", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY, {"a", "b"}},
      {" a , b ", TRIM_WHITESPACE, SPLIT_WANT_ALL, {"a", "b"}},
      {",,", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"", "", ""}},
      {",,", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY, {}},
      {"", KEEP_WHITESPACE, SPLIT_WANT_ALL, {""}},
      {"", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY, {}},
      {"a;b,c", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a;b", "c"}},
  };
  for (const SplitCase& test : cases) {
    SCOPED_TRACE("'" + test.input + "'");
    EXPECT_EQ(test.expected, SplitString(test.input, ",", test.whitespace, test.result));
  }
}

TEST(SplitStringTest, AnyOfSeveralSeparators) {
  // Each character of ",;" separates by itself; the two are not looked for as a pair.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), SplitString("a;b,c", ",;", KEEP_WHITESPACE, SPLIT_WANT_ALL));
}

TEST(SplitStringTest, SixteenBitTextTrimsUnicodeWhitespace) {
  // U+3000 and U+00A0 are spaces outside ASCII, so trimming must know more than the ASCII ones.
  // The two empty pieces after "x" are dropped.
  EXPECT_EQ((std::vector<std::u16string>{u"\u00E9t\u00E9", u"x"}),
            SplitString(u"\u3000\u00E9t\u00E9\u00A0|x||", u"|", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY));
}

}  // namespace
}  // namespace base
