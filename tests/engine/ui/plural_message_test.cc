/*
 * Feeds plural patterns and counts to FormatPluralMessage and compares the whole result. An exact
 * =N case is taken before other, and # becomes the count with its digits grouped in threes. A
 * pattern that cannot be read as a plural comes back unchanged.
 */
#include "engine/ui/plural_message.h"

#include <gtest/gtest.h>

#include <climits>

namespace ui {
namespace {

constexpr char16_t kCount[] =
    u"{COUNT, plural, =0 {No unread notifications} =1 {1 unread notification} other {# unread notifications}}";
// Has no exact cases: 1 lands in one, while 0 and INT_MIN land in other. The text around the
// braces is kept.
constexpr char16_t kOneOther[] = u"Saw {N, plural, one {# item} other {# items}}.";

TEST(PluralMessageTest, ChoosesExactCaseThenCategoryThenOther) {
  struct Case {
    const char16_t* pattern;
    int count;
    const char16_t* expected;
  } const cases[] = {
      {kCount, 0, u"No unread notifications"},
      {kCount, 1, u"1 unread notification"},
      {kCount, 7, u"7 unread notifications"},
      {kCount, 1234567, u"1,234,567 unread notifications"},
      {kCount, -1000, u"-1,000 unread notifications"},
      {kOneOther, 1, u"Saw 1 item."},
      {kOneOther, 0, u"Saw 0 items."},
      {kOneOther, INT_MIN, u"Saw -2,147,483,648 items."},
      // Nested braces stay inside their case.
      {u"{N, plural, other {a {b} #}}", 3, u"a {b} 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPluralMessage(c.pattern, c.count), c.expected) << c.count;
  }
}

TEST(PluralMessageTest, NonPluralPatternsStayAsTheyAre) {
  // In turn: no argument, another kind of argument, a missing closing brace, and a case without
  // its opening brace.
  for (const char16_t* pattern :
       {u"Unread notifications", u"{N, select, a {x}}", u"{N, plural, other {unclosed}", u"{N, plural, =1 x}"}) {
    EXPECT_EQ(FormatPluralMessage(pattern, 1), pattern);
  }
}

}  // namespace
}  // namespace ui
