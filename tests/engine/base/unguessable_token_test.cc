/*
 * Checks a 128-bit token kept as two 64-bit halves: its text form, its passage through the two
 * halves and back, its uniqueness and its order. The all-zero token stands for "empty", so it can
 * be default-constructed but not deserialized.
 */
#include "engine/base/unguessable_token.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace base {
namespace {

// Both halves are padded to sixteen digits, so a small low half such as 1 still gives 32
// characters.
TEST(UnguessableTokenTest, TextIsThirtyTwoUpperCaseDigitsHighHalfFirst) {
  std::optional<UnguessableToken> token = UnguessableToken::Deserialize(0x0123456789ABCDEF, 0xFEDCBA9876543210);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->ToString(), "0123456789ABCDEFFEDCBA9876543210");
  EXPECT_EQ(UnguessableToken::Deserialize(0, 1)->ToString(), "00000000000000000000000000000001");
  EXPECT_EQ(token->GetHighForSerialization(), 0x0123456789ABCDEFu);
  EXPECT_EQ(token->GetLowForSerialization(), 0xFEDCBA9876543210u);
}

// One nonzero half is enough for a token to be accepted.
TEST(UnguessableTokenTest, DeserializeRefusesOnlyTheZeroToken) {
  EXPECT_FALSE(UnguessableToken::Deserialize(0, 0));
  EXPECT_TRUE(UnguessableToken::Deserialize(0, 1));
  EXPECT_TRUE(UnguessableToken::Deserialize(1, 0));
  EXPECT_TRUE(UnguessableToken().is_empty());
  EXPECT_FALSE(UnguessableToken());
}

TEST(UnguessableTokenTest, CreatedTokensAreDistinctAndRoundTrip) {
  std::unordered_set<UnguessableToken> seen;
  for (int i = 0; i < 100; ++i) {
    const UnguessableToken token = UnguessableToken::Create();
    ASSERT_FALSE(token.is_empty());
    // A refused deserialization would give an empty optional, which is unequal to the token and so
    // fails here too.
    EXPECT_EQ(UnguessableToken::Deserialize(token.GetHighForSerialization(), token.GetLowForSerialization()), token);
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(UnguessableTokenTest, OrdersByHighHalfThenLowHalf) {
  // The optional is dereferenced unchecked, so callers must not pass two zeros.
  const auto make = [](uint64_t high, uint64_t low) { return *UnguessableToken::Deserialize(high, low); };
  std::set<UnguessableToken> sorted = {make(2, 0), make(1, 5), make(1, 2), make(0, 9)};
  std::vector<std::string> texts;
  // Dropping 14 of the 32 digits leaves the last two of the high half and all sixteen of the low
  // half, so make(1, 5) shows as "01" followed by fifteen zeros and a 5.
  for (const UnguessableToken& token : sorted) texts.push_back(token.ToString().substr(14));
  EXPECT_EQ(texts, (std::vector<std::string>{"000000000000000009", "010000000000000002", "010000000000000005",
                                             "020000000000000000"}));
  EXPECT_EQ(make(1, 2), make(1, 2));
  EXPECT_NE(make(1, 2), make(2, 1));
}

}  // namespace
}  // namespace base
