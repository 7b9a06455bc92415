/*
 * Pins down string helpers where ASCII-only behaviour meets wider text: case mapping, affix
 * matching, trimming, encoding checks and joining. The tests share no state and call the helpers
 * directly with literals. Several expectations come in a narrow and a UTF-16 form, so a change to
 * one form has to hold in the other.
 */
#include "engine/base/strings/string_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

TEST(StringUtilTest, AsciiCaseChangesLeaveOtherBytesAlone) {
  EXPECT_EQ("abc\xC3\x89z", ToLowerASCII("AbC\xC3\x89Z"));  // "É" in UTF-8 keeps its bytes
  EXPECT_EQ("ABC\xC3\xA9Z", ToUpperASCII("abc\xC3\xA9z"));
  EXPECT_EQ(u"kestrane.exe\u00C9", ToLowerASCII(u"KESTRANE.EXE\u00C9"));
  EXPECT_TRUE(EqualsCaseInsensitiveASCII("Hello", "hELLO"));
  EXPECT_FALSE(EqualsCaseInsensitiveASCII("Hello", "Hell"));
  // These two letters differ only by case, but neither is ASCII, so they are compared as they
  // stand and do not match.
  EXPECT_FALSE(EqualsCaseInsensitiveASCII(u"\u00E9", u"\u00C9"));
}

TEST(StringUtilTest, PrefixAndSuffixTests) {
  struct {
    std::string text, affix;
    CompareCase compare;
    bool starts, ends;
  } cases[] = {
      {"--user-data-dir", "--user", CompareCase::SENSITIVE, true, false},
      {"switch-PATH", "-path", CompareCase::SENSITIVE, false, false},
      {"switch-PATH", "-path", CompareCase::INSENSITIVE_ASCII, false, true},
      {"ab", "abc", CompareCase::INSENSITIVE_ASCII, false, false},
      {"abc", "", CompareCase::SENSITIVE, true, true},
      {"ABA", "a", CompareCase::INSENSITIVE_ASCII, true, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text + " / " + test.affix);
    EXPECT_EQ(test.starts, StartsWith(test.text, test.affix, test.compare));
    EXPECT_EQ(test.ends, EndsWith(test.text, test.affix, test.compare));
    // Copying char by char widens correctly only because the texts in the table are ASCII; a UTF-8
    // row would give one UTF-16 unit per byte instead of decoded text.
    const std::u16string text16(test.text.begin(), test.text.end()), affix16(test.affix.begin(), test.affix.end());
    EXPECT_EQ(test.starts, StartsWith(text16, affix16, test.compare));
    EXPECT_EQ(test.ends, EndsWith(text16, affix16, test.compare));
  }
}

TEST(StringUtilTest, TrimWhitespace) {
  EXPECT_EQ(u"a b", TrimWhitespace(u"\u3000\u00A0 a b\t\n", TRIM_ALL));
  EXPECT_EQ(u"a \u2029", TrimWhitespace(u" a \u2029", TRIM_LEADING));
  EXPECT_EQ(u" a", TrimWhitespace(u" a \u2029", TRIM_TRAILING));
  EXPECT_EQ(u"", TrimWhitespace(u" \u2003 ", TRIM_ALL));
  EXPECT_EQ("a b", TrimWhitespaceASCII(" \ta b\r\n\v\f", TRIM_ALL));
  // The ASCII trim must not cut into a UTF-8 no-break space.
  EXPECT_EQ("\xC2\xA0x", TrimWhitespaceASCII("\xC2\xA0x ", TRIM_ALL));
}

TEST(StringUtilTest, AsciiAndUtf8Checks) {
  EXPECT_TRUE(IsStringASCII("plain text\x7F"));
  EXPECT_FALSE(IsStringASCII("caf\xC3\xA9"));
  EXPECT_FALSE(IsStringASCII(u"caf\u00E9"));
  EXPECT_TRUE(IsStringUTF8("caf\xC3\xA9"));
  // 0xE9 announces a three-byte sequence in UTF-8, but the string ends there, so the check fails.
  EXPECT_FALSE(IsStringUTF8("caf\xE9"));
}

TEST(StringUtilTest, JoinString) {
  // An empty element keeps the separators on both sides, hence the two commas in a row.
  EXPECT_EQ("a,b,,c", JoinString(std::vector<std::string>{"a", "b", "", "c"}, ","));
  EXPECT_EQ("", JoinString(std::vector<std::string>{}, ","));
  EXPECT_EQ("one", JoinString(std::vector<std::string_view>{"one"}, ", "));
  EXPECT_EQ(u"x--y", JoinString(std::vector<std::u16string>{u"x", u"y"}, u"--"));
}

}  // namespace
}  // namespace base
