/*
 * Checks how numbers are parsed and printed, and hex in both directions. The parsers return
 * whether the whole input was one valid number, but they write their output either way, so the
 * tables list the stored value next to the expected success. Printing is tied back to parsing by a
 * round trip through StringToDouble().
 */
#include "engine/base/strings/string_number_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace base {
namespace {

template <typename T>
struct ParseCase {
  std::string input;
  bool success;
  T value;  // what lands in the output, success or not
};

TEST(StringToIntTest, WholeInputMustBeOneNumberButThePrefixIsKept) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // A failed parse stores what it got: 12 for "12ab" and also for " 12", 0 where no digit comes
  // first, and the nearest limit on overflow. "0x1A" stops at the 'x' and so gives 0.
  const ParseCase<int> cases[] = {
      {"12", true, 12},
      {"-12", true, -12},
      {"+12", true, 12},
      {"007", true, 7},
      {"12ab", false, 12},
      {" 12", false, 12},
      {"12 ", false, 12},
      {"\t-3", false, -3},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"--1", false, 0},
      {"0x1A", false, 0},
      {"1.5", false, 1},
      {"2147483647", true, kMax},
      {"2147483648", false, kMax},
      {"-2147483648", true, kMin},
      {"-2147483649", false, kMin},
      {"99999999999999999999", false, kMax},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.input + "'");
    // No row expects -999, so a parser that leaves its output untouched fails the comparison.
    int value = -999;
    EXPECT_EQ(test.success, StringToInt(test.input, &value));
    EXPECT_EQ(test.value, value);
    int value16 = -999;
    // Runs the same row through the 16-bit overload. Widening character by character is enough
    // because the inputs are ASCII.
    EXPECT_EQ(test.success, StringToInt(std::u16string(test.input.begin(), test.input.end()), &value16));
    EXPECT_EQ(test.value, value16);
  }
}

TEST(StringToUint64Test, RefusesSignsSpacesAndNonDigits) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Even "+1" is refused here, unlike in StringToInt(), and the digit behind the sign is not read,
  // so 0 is stored. One more than the largest value stores the largest value.
  const ParseCase<uint64_t> cases[] = {
      {"0", true, 0},
      {"18446744073709551615", true, kMax},
      {"18446744073709551616", false, kMax},
      {"-1", false, 0},
      {"+1", false, 0},
      {" 1", false, 1},
      {"1 ", false, 1},
      {"1e3", false, 1},
      {"", false, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.input + "'");
    uint64_t value = 12345;
    EXPECT_EQ(test.success, StringToUint64(test.input, &value));
    EXPECT_EQ(test.value, value);
  }
}

TEST(StringToInt64Test, FullRange) {
  int64_t value = 0;
  // 2^63 fits as a negative number but not as a positive one, so the same digits succeed with the
  // minus and stop at the maximum without it.
  EXPECT_TRUE(StringToInt64("-9223372036854775808", &value));
  EXPECT_EQ(std::numeric_limits<int64_t>::min(), value);
  EXPECT_FALSE(StringToInt64("9223372036854775808", &value));
  EXPECT_EQ(std::numeric_limits<int64_t>::max(), value);
  unsigned small = 0;
  // 4294967296 is 2^32, one past the largest 32-bit unsigned value.
  EXPECT_FALSE(StringToUint("4294967296", &small));
  EXPECT_EQ(std::numeric_limits<unsigned>::max(), small);
}

TEST(StringToDoubleTest, Cases) {
  // A leading space stores 0 here, where the integer parsers store the number behind it. "1e400"
  // is beyond the range of a double and gives 0, not infinity.
  const ParseCase<double> cases[] = {
      {"1.5", true, 1.5}, {"-2e3", true, -2000}, {"0", true, 0},   {"1.5x", false, 1.5},
      {" 1", false, 0},   {"", false, 0},        {"+1", false, 0}, {"1e400", false, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE("'" + test.input + "'");
    double value = -1;
    EXPECT_EQ(test.success, StringToDouble(test.input, &value));
    EXPECT_EQ(test.value, value);
  }
}

TEST(NumberToStringTest, IntegersAndShortestDoubles) {
  EXPECT_EQ("-2147483648", NumberToString(std::numeric_limits<int>::min()));
  EXPECT_EQ("18446744073709551615", NumberToString(std::numeric_limits<unsigned long long>::max()));
  EXPECT_EQ(u"42", NumberToString16(42));
  EXPECT_EQ("0.1", NumberToString(0.1));
  EXPECT_EQ("1e+300", NumberToString(1e300));
  const double third = 1.0 / 3.0;
  double back = 0;
  // The comparison is exact on purpose: the printed digits must be enough to get the very same
  // double back.
  ASSERT_TRUE(StringToDouble(NumberToString(third), &back));
  EXPECT_EQ(third, back);
}

TEST(HexTest, EncodesLowerCaseAndDecodesEitherCase) {
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ("000fa0ff", HexEncode(bytes, sizeof(bytes)));
  EXPECT_EQ("", HexEncode("", 0));

  std::vector<uint8_t> decoded;
  EXPECT_TRUE(HexStringToBytes("000FA0ff", &decoded));
  EXPECT_EQ(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)), decoded);
  // Whole pairs before the fault are kept: in "abc" the 'c' has no partner, and in "ab0g" the 'g'
  // is no hex digit, so both leave 0xab. The four bytes decoded earlier are gone, so each call
  // starts its output afresh.
  EXPECT_FALSE(HexStringToBytes("abc", &decoded));
  EXPECT_EQ(std::vector<uint8_t>{0xab}, decoded);
  EXPECT_FALSE(HexStringToBytes("ab0g", &decoded));
  EXPECT_EQ(std::vector<uint8_t>{0xab}, decoded);
  // A sign is not a hex digit, although a general number parser would accept "-1".
  EXPECT_FALSE(HexStringToBytes("-1", &decoded));
}

}  // namespace
}  // namespace base
