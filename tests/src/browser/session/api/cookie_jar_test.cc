// The cookie jar's domain match and its refusal texts: the prefix, each reason's text in reason order, then
// the status's debug text; the cause texts of the seven causes.

#include "src/browser/session/api/cookie_jar.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace api {
namespace {

// Plain inputs go straight into the cookie jar's text and matching functions, with no jar object,
// profile or pipe set up. Domain pairs are checked against a table, refusal statuses and change
// causes against their exact wording. Where distinct texts matter, they are gathered in a set,
// which holds a repeated text once, so its contents show which texts are shared.
TEST(CookieJarTest, AFilterDomainMatchesItselfAndTheNamesUnderItOnly) {
  struct Case {
    const char* filter;
    const char* cookie_domain;
    bool matches;
  } cases[] = {
      {"shop.test", "shop.test", true},
      {"shop.test", ".shop.test", true},
      {".shop.test", "shop.test", true},
      {"shop.test", "a.shop.test", true},
      {"shop.test", ".b.a.shop.test", true},
      {"shop.test", "badshop.test", false},
      {"shop.test", ".badshop.test", false},
      {"a.shop.test", "shop.test", false},
      {"test", "shop.test", true},
      {"shop.test", "shop.test.evil", false},
      {"", "shop.test", false},
      {"shop.test", "", false},
  };
  // A leading dot on either side makes no difference, and a longer domain must end in the filter
  // at a label border: a.shop.test ends in .shop.test, badshop.test does not. An empty filter or
  // domain matches nothing.
  for (const Case& test : cases) {
    EXPECT_EQ(CookieDomainMatchesFilter(test.filter, test.cookie_domain), test.matches)
        << test.filter << " / " << test.cookie_domain;
  }
}

TEST(CookieJarTest, TheRefusalNamesEachReasonInOrderThenTheDebugText) {
  using net::CookieInclusionStatus;
  EXPECT_EQ(CookieJar::InclusionStatusText(CookieInclusionStatus(CookieInclusionStatus::kInvalidUrl)),
            "The cookie was not stored - The URL is not valid. (EXCLUDE_INVALID_URL)");
  EXPECT_EQ(CookieJar::InclusionStatusText(CookieInclusionStatus(CookieInclusionStatus::kFailureToStore)),
            "The cookie was not stored - It could not be stored. (EXCLUDE_FAILURE_TO_STORE)");
  CookieInclusionStatus two;
  // Added in the reverse of the expected order: the text still names Secure first, so the order
  // comes from the reasons' values and not from the calls.
  two.AddExclusionReason(CookieInclusionStatus::kSameSiteNoneInsecure);
  two.AddExclusionReason(CookieInclusionStatus::kSecureOnly);
  EXPECT_EQ(CookieJar::InclusionStatusText(two),
            "The cookie was not stored - It is Secure and the URL is not secure. It is SameSite=None without "
            "Secure. (EXCLUDE_SECURE_ONLY, EXCLUDE_SAMESITE_NONE_INSECURE)");
  // Every reason has a text of its own.
  std::set<std::string> texts;
  for (int reason = 0; reason < CookieInclusionStatus::kNumExclusionReasons; ++reason) {
    texts.insert(CookieJar::InclusionStatusText(
        CookieInclusionStatus(static_cast<CookieInclusionStatus::ExclusionReason>(reason))));
  }
  // A reason added to the enum changes this number; two reasons with the same full text would
  // leave the set smaller than the loop's count.
  EXPECT_EQ(texts.size(), 27u);
}

TEST(CookieJarTest, SevenCausesHaveSixTexts) {
  std::set<std::string> texts;
  // Values 0 to 6 are the seven causes; two of them share a text, which leaves six in the set.
  for (int cause = 0; cause <= 6; ++cause) {
    texts.insert(std::string(CookieJar::CauseText(static_cast<net::CookieChangeCause>(cause))));
  }
  EXPECT_EQ(texts,
            (std::set<std::string>{"inserted", "explicit", "overwrite", "expired", "evicted", "expired-overwrite"}));
  // A value outside the enum falls back to "explicit" instead of giving an empty text.
  EXPECT_EQ(CookieJar::CauseText(static_cast<net::CookieChangeCause>(42)), "explicit");
}

}  // namespace
}  // namespace api
