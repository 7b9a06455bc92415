/*
 * Feeds Set-Cookie lines, date strings and request URLs to the cookie parsing and matching code
 * and checks the outcome. CanonicalCookie::Create turns a URL, a line and a fixed time into a
 * cookie, or returns null and leaves the reason in a CookieInclusionStatus. The later tests build
 * on that: attributes are read back from the cookie, ParseCookieDate is tried alone, and finished
 * cookies are asked whether they go with a given request.
 */
#include "engine/net/cookies/canonical_cookie.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace net {
namespace {

// A fixed creation time, so that expiry can be compared exactly. It falls in 2024, which leaves
// the dates in 2100 used below in the future.
const base::Time kNow = base::Time::UnixEpoch() + base::TimeDelta::FromDays(20000);

// One line and what becomes of it. A domain with a leading dot is a domain cookie that subdomains
// share, one without is host-only. Refused cases leave domain and path empty, because the loop
// never reads them for those.
struct LineCase {
  const char* url;
  const char* line;
  // -1: stored; else the reason it is refused for.
  int refused_for;
  const char* domain = "";
  const char* path = "";
};

TEST(CanonicalCookieTest, ASetCookieLineIsStoredOrRefusedForItsReason) {
  // Without a usable Path the cookie gets the directory of the URL: /a/b gives /a, and
  // "Path=relative" is ignored for lacking a leading slash. A Domain attribute is lowercased and
  // stored with one leading dot, so ".SHOP.test" and "shop.test" both become ".shop.test". The
  // __Host- prefix needs Secure, an explicit or default path of "/" and no Domain, and the prefix
  // is matched in any case.
  const LineCase cases[] = {
      {"http://shop.test/a/b", "a=1", -1, "shop.test", "/a"},
      {"http://shop.test/", "a=1; Domain=shop.test", -1, ".shop.test", "/"},
      {"http://a.shop.test/", "a=1; Domain=.SHOP.test; Path=/x", -1, ".shop.test", "/x"},
      {"http://shop.test/a/b", "a=1; Path=relative", -1, "shop.test", "/a"},
      {"http://shop.test/", "a=1; Domain=other.test", CookieInclusionStatus::kInvalidDomain},
      {"http://badshop.test/", "a=1; Domain=shop.test", CookieInclusionStatus::kInvalidDomain},
      // Public suffixes: refused for a name under them, a host-only cookie for the suffix itself.
      {"http://shop.test/", "a=1; Domain=test", CookieInclusionStatus::kPublicSuffixDomain},
      {"http://a.example.co.uk/", "a=1; Domain=co.uk", CookieInclusionStatus::kPublicSuffixDomain},
      {"http://a.example.co.uk/", "a=1; Domain=example.co.uk", -1, ".example.co.uk", "/"},
      // Secure only from a secure URL: https, or http on loopback.
      {"http://shop.test/", "a=1; Secure", CookieInclusionStatus::kSecureOnly},
      {"https://shop.test/", "a=1; Secure", -1, "shop.test", "/"},
      {"http://127.0.0.1:8080/", "a=1; Secure", -1, "127.0.0.1", "/"},
      {"http://localhost/", "a=1; Secure", -1, "localhost", "/"},
      {"https://shop.test/", "a=1; SameSite=None", CookieInclusionStatus::kSameSiteNoneInsecure},
      {"https://shop.test/", "a=1; SameSite=None; Secure", -1, "shop.test", "/"},
      {"https://shop.test/", "__Secure-a=1", CookieInclusionStatus::kInvalidPrefix},
      {"http://shop.test/", "__Secure-a=1; Secure", CookieInclusionStatus::kSecureOnly},
      {"https://shop.test/", "__Secure-a=1; Secure; Domain=shop.test", -1, ".shop.test", "/"},
      {"https://shop.test/", "__Host-a=1; Secure; Path=/", -1, "shop.test", "/"},
      {"https://shop.test/x/y", "__Host-a=1; Secure", CookieInclusionStatus::kInvalidPrefix},
      {"https://shop.test/", "__Host-a=1; Secure; Path=/; Domain=shop.test", CookieInclusionStatus::kInvalidPrefix},
      {"https://shop.test/", "__host-a=1; Secure; Path=/x", CookieInclusionStatus::kInvalidPrefix},
      {"http://shop.test/", "=", CookieInclusionStatus::kNoNameOrValue},
      {"http://shop.test/", "a=1\x01", CookieInclusionStatus::kDisallowedCharacter},
      {"file:///tmp/x", "a=1", CookieInclusionStatus::kNonCookieableScheme},
      {"http://127.0.0.1/", "a=1; Domain=0.0.1", CookieInclusionStatus::kInvalidDomain},
  };
  for (const LineCase& test : cases) {
    SCOPED_TRACE(std::string(test.url) + " " + test.line);
    CookieInclusionStatus status;
    std::unique_ptr<CanonicalCookie> cookie = CanonicalCookie::Create(Url(test.url), test.line, kNow, &status);
    // Works because exclusion reasons are compared as non-negative integers, which leaves -1 free
    // to mean "stored".
    if (test.refused_for >= 0) {
      EXPECT_FALSE(cookie);
      // Asks whether the expected reason is among those set, so a line refused for further reasons
      // as well still passes.
      EXPECT_TRUE(status.HasExclusionReason(static_cast<CookieInclusionStatus::ExclusionReason>(test.refused_for)))
          << status.GetDebugString();
      continue;
    }
    // The checks below dereference the cookie, so a null one has to end the test here.
    ASSERT_TRUE(cookie) << status.GetDebugString();
    EXPECT_EQ(cookie->domain(), test.domain);
    EXPECT_EQ(cookie->path(), test.path);
    EXPECT_TRUE(cookie->IsCanonical());
  }
}

TEST(CanonicalCookieTest, AttributesAreReadCaseInsensitivelyAndMaxAgeWinsOverExpires) {
  CookieInclusionStatus status;
  // Spaces around the name, the value and the separators are to be trimmed, and attribute names
  // and the SameSite value come in mixed case.
  auto cookie = CanonicalCookie::Create(Url("https://shop.test/"),
                                        " id = 7 ; HTTPONLY; secure; samesite=strict; "
                                        "expires=Wed, 09 Jun 2100 10:18:14 GMT; max-age=60",
                                        kNow, &status);
  ASSERT_TRUE(cookie) << status.GetDebugString();
  EXPECT_EQ(cookie->name(), "id");
  EXPECT_EQ(cookie->value(), "7");
  EXPECT_TRUE(cookie->httponly());
  EXPECT_TRUE(cookie->secure());
  EXPECT_EQ(cookie->same_site(), CookieSameSite::kStrict);
  // Expires names a day in 2100, so an expiry of exactly one minute after kNow can only come from
  // max-age, although Expires stands first in the line.
  EXPECT_EQ(cookie->expiry_date(), kNow + base::TimeDelta::FromSeconds(60));

  // A zero Max-Age does not refuse the line: a cookie that is already expired comes back. The
  // store depends on this, since such a cookie is how a server deletes an earlier one.
  cookie = CanonicalCookie::Create(Url("https://shop.test/"), "a=1; Max-Age=0", kNow, &status);
  ASSERT_TRUE(cookie);
  EXPECT_TRUE(cookie->IsExpired(kNow));
  // An unknown SameSite value counts as if none was given instead of refusing the cookie. With
  // neither Expires nor Max-Age it is a session cookie, hence not persistent.
  cookie = CanonicalCookie::Create(Url("https://shop.test/"), "a=1; SameSite=bogus", kNow, &status);
  ASSERT_TRUE(cookie);
  EXPECT_EQ(cookie->same_site(), CookieSameSite::kUnspecified);
  EXPECT_FALSE(cookie->IsPersistent());
}

TEST(CanonicalCookieTest, CookieDatesParseInTheirManyForms) {
  const base::Time june_2100 = ParseCookieDate("Wed, 09 Jun 2100 10:18:14 GMT");
  // Null is how a failed parse shows. Without this check the comparisons below could pass with
  // null on both sides.
  ASSERT_FALSE(june_2100.is_null());
  // The three forms are the usual HTTP date, the older one with the full weekday and dashes, and
  // the C asctime layout, which has the year last and no zone.
  EXPECT_EQ(ParseCookieDate("Wednesday, 09-Jun-2100 10:18:14 GMT"), june_2100);
  EXPECT_EQ(ParseCookieDate("Wed Jun  9 10:18:14 2100"), june_2100);
  EXPECT_EQ(ParseCookieDate("Thu, 01 Jan 1970 00:00:00 GMT"), base::Time::UnixEpoch());
  // A two-digit year of 70 is read as 1970, and the weekday and zone may be left out.
  EXPECT_EQ(ParseCookieDate("01 Jan 70 00:00:00"), base::Time::UnixEpoch());
  // Fields have to be present and in range: February has no 31st, a date without a time is not
  // enough, and hour 25 does not exist.
  for (const char* bad :
       {"", "tomorrow", "Wed, 31 Feb 2100 10:18:14 GMT", "Wed, 09 Jun 2100", "09 Jun 2100 25:00:00"}) {
    EXPECT_TRUE(ParseCookieDate(bad).is_null()) << bad;
  }
}

TEST(CanonicalCookieTest, ARequestCarriesTheCookiesOfItsHostPathAndScheme) {
  CookieInclusionStatus status;
  // No Path or Domain is given, so this cookie is bound to the host shop.test and to the default
  // path /a.
  auto host_only = CanonicalCookie::Create(Url("http://shop.test/a/b"), "h=1", kNow, &status);
  auto domain =
      CanonicalCookie::Create(Url("http://shop.test/"), "d=1; Domain=shop.test; Secure; HttpOnly", kNow, &status);
  ASSERT_TRUE(host_only);
  EXPECT_FALSE(domain) << "Secure from plain http";
  domain = CanonicalCookie::Create(Url("https://shop.test/"), "d=1; Domain=shop.test; Secure; HttpOnly", kNow, &status);
  ASSERT_TRUE(domain);
  // Lets HttpOnly cookies through, so the checks that use it fail for host, path or scheme alone.
  const CookieOptions http{.include_httponly = true};
  EXPECT_TRUE(host_only->IncludeForRequestUrl(Url("http://shop.test/a"), http).IsInclude());
  EXPECT_TRUE(host_only->IncludeForRequestUrl(Url("http://shop.test/a/c"), http).IsInclude());
  // A path matches only at a slash: /a covers /a and /a/c, but /ab merely begins with the same
  // letters.
  EXPECT_FALSE(host_only->IncludeForRequestUrl(Url("http://shop.test/ab"), http).IsInclude());
  EXPECT_FALSE(host_only->IncludeForRequestUrl(Url("http://a.shop.test/a"), http).IsInclude());
  EXPECT_TRUE(domain->IncludeForRequestUrl(Url("https://a.shop.test/"), http).IsInclude());
  EXPECT_TRUE(domain->IncludeForRequestUrl(Url("http://shop.test/"), http)
                  .HasExclusionReason(CookieInclusionStatus::kSecureOnly));
  // The domain has to match at a dot, so "badshop.test" does not match ".shop.test" although it
  // ends in the same letters.
  EXPECT_TRUE(domain->IncludeForRequestUrl(Url("https://badshop.test/"), http)
                  .HasExclusionReason(CookieInclusionStatus::kDomainMismatch));
  // Default options stand for a caller such as a script, which must not see HttpOnly cookies.
  EXPECT_TRUE(domain->IncludeForRequestUrl(Url("https://shop.test/"), CookieOptions())
                  .HasExclusionReason(CookieInclusionStatus::kHttpOnly));
}

}  // namespace
}  // namespace net
