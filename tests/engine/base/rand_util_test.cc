#include "engine/base/rand_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <set>

namespace base {
namespace {

TEST(RandUtilTest, RandIntStaysInRangeAndReachesBothEnds) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int value = RandInt(-2, 2);
    ASSERT_GE(value, -2);
    ASSERT_LE(value, 2);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 5u);  // each value missing has a chance of about 2^-640

  EXPECT_EQ(RandInt(7, 7), 7);
  for (int i = 0; i < 100; ++i) {
    const int value = RandInt(INT_MIN, INT_MAX);  // the full range must not overflow
    (void)value;
    ASSERT_GE(RandInt(INT_MAX - 1, INT_MAX), INT_MAX - 1);
    ASSERT_LE(RandInt(INT_MIN, INT_MIN + 1), INT_MIN + 1);
  }
}

TEST(RandUtilTest, RandGeneratorStaysBelowItsRange) {
  EXPECT_EQ(RandGenerator(1), 0u);
  const uint64_t odd_range = (uint64_t{1} << 63) + 1;  // the worst case for modulo bias
  for (int i = 0; i < 1000; ++i) {
    ASSERT_LT(RandGenerator(3), 3u);
    ASSERT_LT(RandGenerator(odd_range), odd_range);
  }
}

TEST(RandUtilTest, RandBytesFillsTheWholeBuffer) {
  // Each byte position must change at some point; a fill that skips the tail would leave it at its preset value.
  std::array<uint8_t, 64> first{}, changed{};
  for (int round = 0; round < 64; ++round) {
    std::array<uint8_t, 64> buffer;
    buffer.fill(0xA5);
    RandBytes(buffer);
    if (round == 0) first = buffer;
    for (size_t i = 0; i < buffer.size(); ++i) changed[i] |= buffer[i] != 0xA5;
  }
  EXPECT_TRUE(std::all_of(changed.begin(), changed.end(), [](uint8_t c) { return c != 0; }));
  EXPECT_NE(RandUint64(), RandUint64());
}

TEST(RandUtilDeathTest, EmptyRangesAreChecks) {
  EXPECT_DEATH(RandGenerator(0), "");
  EXPECT_DEATH(RandInt(3, 2), "");
}

}  // namespace
}  // namespace base
