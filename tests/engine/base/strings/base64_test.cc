#include "engine/base/strings/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(Base64Test, KnownVectorsBothWays) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(test.text, Base64Encode(test.bytes));
    std::string decoded;
    EXPECT_TRUE(Base64Decode(test.text, &decoded)) << test.text;
    EXPECT_EQ(test.bytes, decoded);
  }
}

TEST(Base64Test, RefusesMalformedText) {
  const char* const cases[] = {
      "Zg=",       // not a multiple of four
      "Zg",        // unpadded
      "Zm9v!A==",  // outside the alphabet
      "-_8=",      // URL-safe letters
      " Zg=",      // white space
      "Zh==",      // padding bits not zero
      "Zm9=",      // padding bits not zero
      "Zg==Zg==",  // padding before the end
      "Z===",      // too much padding
      "====",
  };
  for (const char* text : cases) {
    std::string decoded = "untouched";
    EXPECT_FALSE(Base64Decode(text, &decoded)) << text;
    EXPECT_EQ("", decoded) << text;
  }
}

}  // namespace
}  // namespace base
