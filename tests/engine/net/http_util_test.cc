/*
 * Checks HttpUtil's static helpers with tables of inputs and expected results. The first two tests
 * feed header names and values to the validators, and the third compares the Accept-Language text
 * built from a comma-separated list. Every row is independent, and a failing row prints its input.
 */
#include "engine/net/http_util.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

TEST(HttpUtilTest, HeaderNamesAreTokens) {
  const struct {
    // Holds a std::string so that a zero byte survives: "a\0b" with length 3 is tested as three
    // bytes, where a bare literal would stop after "a".
    std::string name;
    bool valid;
  } cases[] = {
      {"Content-Type", true},
      {"x-a.b_c~d!#$%&'*+^`|", true},
      {"0", true},
      {"", false},
      {"Content Type", false},
      {"Content:Type", false},
      {"a\tb", false},
      {"\"quoted\"", false},
      {"a(b)", false},
      {"é", false},
      {std::string("a\0b", 3), false},
      {"a\r\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpUtil::IsValidHeaderName(c.name), c.valid) << c.name;
}

TEST(HttpUtilTest, HeaderValuesFollowTheFieldGrammar) {
  const struct {
    std::string value;
    bool valid;
  } cases[] = {
      {"", true},
      {"text/html; charset=utf-8", true},
      {"a\tb", true},         // tab inside
      {"caf\xc3\xa9", true},  // obs-text
      {"\"quoted, (commented)\"", true},
      {" leading", false},
      {"trailing\t", false},
      {"a\r\nInjected: 1", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
      {"bell\x07", false},
      {"del\x7f"
       "x",
       false},
      {" ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpUtil::IsValidHeaderValue(c.value), c.valid) << c.value;
}

TEST(HttpUtilTest, AcceptLanguageWeightsEachFurtherLanguageLessDownToATenth) {
  const struct {
    // Blank entries take no weight step: " fr , de-CH,,en " gives en 0.8, not 0.7. The weight
    // reaches 0.1 at the tenth entry, j, and stays there for k and l.
    const char* languages;
    const char* header;
  } cases[] = {
      {"fr", "fr"},
      {"fr,de", "fr,de;q=0.9"},
      {" fr , de-CH,,en ", "fr,de-CH;q=0.9,en;q=0.8"},
      {"a,b,c,d,e,f,g,h,i,j,k,l",
       "a,b;q=0.9,c;q=0.8,d;q=0.7,e;q=0.6,f;q=0.5,g;q=0.4,h;q=0.3,i;q=0.2,j;q=0.1,k;q=0.1,l;q=0.1"},
      {"", ""},
      {",", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpUtil::GenerateAcceptLanguageHeader(c.languages), c.header) << c.languages;
}

}  // namespace
}  // namespace net
