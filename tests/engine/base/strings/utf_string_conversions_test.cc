/*
 * Exercises conversion between UTF-8, UTF-16 and wide strings, with malformed input as the main
 * concern. The converters that take a pointer and a length return whether the input was
 * well-formed, and fill the output either way, with U+FFFD in place of what cannot be decoded. One
 * table drives the UTF-8 direction and is also held against IsStringUTF8, so validator and
 * converter must agree on each row.
 */
#include "engine/base/strings/utf_string_conversions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/strings/string_util.h"

namespace base {
namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
  bool valid;
};

// In two_three_four_bytes, 9 bytes decode to U+00E9, U+20AC and U+1F600, which take 1 + 1 + 2 = 4
// UTF-16 units. The embedded_nul row passes the length 3 because a string built from the literal
// alone would stop at the nul.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", u"", true},
    {"ascii", "abc", u"abc", true},
    {"two_three_four_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600", true},
    {"largest_code_point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
    {"noncharacter_passes", "\xEF\xBF\xBE", u"\uFFFE", true},
    {"embedded_nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
    {"lone_continuation", "a\x80z", u"a\uFFFDz", false},
    // A truncated sequence is one ill-formed part; the byte that broke it starts over.
    {"truncated_then_ascii", "\xE2\x82z", u"\uFFFDz", false},
    {"truncated_at_end", "z\xF0\x9F\x98", u"z\uFFFD", false},
    // Overlong forms, encoded surrogates and values past U+10FFFF are refused at their second byte.
    {"overlong_nul", "\xC0\x80", u"\uFFFD\uFFFD", false},
    {"overlong_three_bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
    {"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
    {"past_last_code_point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"invalid_lead_byte", "\xFF\xFEx", u"\uFFFD\uFFFDx", false},
};

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsAndReportsValidity) {
  const Utf8Case& test = GetParam();
  std::u16string converted;
  EXPECT_EQ(test.valid, UTF8ToUTF16(test.utf8.data(), test.utf8.size(), &converted));
  EXPECT_EQ(test.utf16, converted);
  EXPECT_EQ(test.utf16, UTF8ToUTF16(test.utf8));
  EXPECT_EQ(test.valid, IsStringUTF8(test.utf8));
  // Ill-formed input cannot come back: its U+FFFD encodes as EF BF BD, not as the original bytes.
  if (test.valid) {
    EXPECT_EQ(test.utf8, UTF16ToUTF8(converted));
  }
}

// GoogleTest builds the test names from the rows, so a row's name must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8Test, UnpairedSurrogatesBecomeReplacementCharacters) {
  struct {
    std::u16string input;
    std::string expected;
    bool valid;
  } cases[] = {
      {u"\U0001F600", "\xF0\x9F\x98\x80", true},
      {std::u16string(1, 0xD83D), "\xEF\xBF\xBD", false},
      {std::u16string(1, 0xDE00) + u"a",
       "\xEF\xBF\xBD"
       "a",
       false},
      // Low before high is two unpaired halves, not a pair.
      {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
      {std::u16string{0xD83D, u'x', 0xDE00}, "\xEF\xBF\xBDx\xEF\xBF\xBD", false},
  };
  for (const auto& test : cases) {
    std::string converted;
    EXPECT_EQ(test.valid, UTF16ToUTF8(test.input.data(), test.input.size(), &converted));
    EXPECT_EQ(test.expected, converted);
  }
}

TEST(WideToUtf8Test, ConvertsUtf32AndReplacesNonScalarValues) {
  std::string converted;
  EXPECT_TRUE(WideToUTF8(L"\u00E9\U0001F600", 2, &converted));
  EXPECT_EQ("\xC3\xA9\xF0\x9F\x98\x80", converted);

  // 0xD800 is a surrogate and 0x110000 lies one past the last code point; each becomes one U+FFFD,
  // while the letters around them survive.
  const wchar_t invalid[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
  EXPECT_FALSE(WideToUTF8(invalid, 4, &converted));
  EXPECT_EQ(
      "a\xEF\xBF\xBD\xEF\xBF\xBD"
      "b",
      converted);
}

TEST(Utf8ToUtf16Test, EveryReplacedOutputIsValidAgain) {
  // Whatever garbage goes in, what comes out must survive the way back unchanged.
  std::string garbage;
  for (int byte = 0; byte < 256; ++byte) garbage.push_back(static_cast<char>(byte));
  // A four-byte sequence cut after two bytes puts a truncation at the very end of the input.
  garbage += "\xF0\x9F";
  const std::u16string utf16 = UTF8ToUTF16(garbage);
  const std::string back = UTF16ToUTF8(utf16);
  EXPECT_TRUE(IsStringUTF8(back));
  EXPECT_EQ(utf16, UTF8ToUTF16(back));
}

}  // namespace
}  // namespace base
