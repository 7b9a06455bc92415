/*
 * Checks that random UUIDs have the standard version 4 shape and don't repeat, and that parsing
 * accepts exactly the dashed 36-character form in either letter case. A text that fails to parse
 * gives an invalid Uuid instead of an error.
 */
#include "engine/base/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace base {
namespace {

TEST(UuidTest, RandomV4HasTheVersionAndVariantDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const Uuid uuid = Uuid::GenerateRandomV4();
    ASSERT_TRUE(uuid.is_valid());
    const std::string& text = uuid.AsLowercaseString();
    ASSERT_EQ(text.size(), 36u) << text;
    for (size_t j = 0; j < text.size(); ++j) {
      // The dashes split the text into groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        ASSERT_EQ(text[j], '-') << text;
      } else {
        ASSERT_TRUE((text[j] >= '0' && text[j] <= '9') || (text[j] >= 'a' && text[j] <= 'f')) << text;
      }
    }
    EXPECT_EQ(text[14], '4') << text;
    // The top two bits of this digit are fixed at binary 10, which leaves 8, 9, a and b.
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    EXPECT_EQ(Uuid::ParseCaseInsensitive(text), uuid);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(UuidTest, ParsingAcceptsEitherCaseAndNothingElse) {
  const Uuid upper = Uuid::ParseCaseInsensitive("0F8FAD5B-D9CB-469F-A165-70867728950E");
  ASSERT_TRUE(upper.is_valid());
  EXPECT_EQ(upper.AsLowercaseString(), "0f8fad5b-d9cb-469f-a165-70867728950e");

  // The bad forms include braces, missing dashes, one digit too few or too many, a wrong
  // separator, a letter beyond f, a dash one place late and a leading space.
  for (const char* text : {"", "{0f8fad5b-d9cb-469f-a165-70867728950e}", "0f8fad5bd9cb469fa16570867728950e",
                           "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950e0",
                           "0f8fad5b-d9cb-469f-a165_70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950g",
                           "0f8fad5b-d9cb-469fa-165-70867728950e", " f8fad5b-d9cb-469f-a165-70867728950e"}) {
    SCOPED_TRACE(text);
    const Uuid parsed = Uuid::ParseCaseInsensitive(text);
    EXPECT_FALSE(parsed.is_valid());
    EXPECT_EQ(parsed.AsLowercaseString(), "");
  }
  // Invalid values compare equal however they came about.
  EXPECT_EQ(Uuid(), Uuid::ParseCaseInsensitive("nonsense"));
}

}  // namespace
}  // namespace base
