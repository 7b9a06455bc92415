/*
 * Checks the parser and the matcher of URL patterns made of a scheme, a host with an optional
 * port, and a path. Parse reports the first kind of mistake it meets as a ParseResult, and
 * MatchesUrl then answers from what was parsed, so a pattern has to be parsed before it is asked.
 * Both are driven by tables, one of patterns with their results and one of pattern and URL pairs.
 */
#include "engine/net/url_pattern.h"

#include <gtest/gtest.h>

#include <string_view>

namespace net {
namespace {

using Result = UrlPattern::ParseResult;

// A host star stands only for whole leading labels, so "*.example.test" parses and
// "a*.example.test" does not. Port 65536 is one above the 16-bit limit, and "<all_urls >" with its
// extra space is read as an ordinary pattern that lacks "://".
TEST(UrlPatternTest, ParsesOrSaysWhy) {
  const std::pair<std::string_view, Result> cases[] = {
      {"<all_urls>", Result::kSuccess},
      {"*://*/*", Result::kSuccess},
      {"https://*.example.test/api/*", Result::kSuccess},
      {"http://127.0.0.1:8080/x", Result::kSuccess},
      {"ws://host:*/", Result::kSuccess},
      {"file:///tmp/*", Result::kSuccess},
      {"http://[::1]:80/", Result::kSuccess},
      {"not a pattern", Result::kMissingSchemeSeparator},
      {"<all_urls >", Result::kMissingSchemeSeparator},
      {"1http://host/", Result::kInvalidScheme},
      {"h*p://host/", Result::kInvalidScheme},
      {"http:///path", Result::kEmptyHost},
      {"http://*./", Result::kEmptyHost},
      {"http://a*.example.test/", Result::kInvalidHostWildcard},
      {"http://a.*.test/", Result::kInvalidHostWildcard},
      {"http://host:port/", Result::kInvalidPort},
      {"http://host:/", Result::kInvalidPort},
      {"http://host:65536/", Result::kInvalidPort},
      {"http://host", Result::kMissingPath},
  };
  for (const auto& [text, expected] : cases) {
    UrlPattern pattern;
    EXPECT_EQ(pattern.Parse(text), expected) << text;
    EXPECT_EQ(pattern.text(), text);
    // After a failed parse the text is still kept, but the pattern matches nothing, not even a
    // plain URL on the host that several of the rejected patterns name.
    if (expected != Result::kSuccess) EXPECT_FALSE(pattern.MatchesUrl(Url("http://host/"))) << text;
  }
  EXPECT_EQ(UrlPattern::ParseResultText(Result::kMissingSchemeSeparator), "The scheme is not followed by \"://\".");
}

TEST(UrlPatternTest, Matches) {
  struct Case {
    std::string_view pattern;
    std::string_view url;
    bool matches;
  };
  const Case cases[] = {
      {"<all_urls>", "custom://anything/at/all", true},
      {"*://*/*", "http://a.test/", true},
      {"*://*/*", "wss://a.test/chat", true},
      {"*://*/*", "file:///tmp/a", false},
      {"*://*/*", "ftp://a.test/", false},
      {"HTTP://A.Test/*", "http://a.test/x", true},
      {"http://*.example.test/*", "http://example.test/", true},
      {"http://*.example.test/*", "http://deep.sub.example.test/p", true},
      {"http://*.example.test/*", "http://badexample.test/", false},
      {"http://*.example.test/*", "https://a.example.test/", false},
      {"http://host:8080/*", "http://host:8080/a", true},
      {"http://host:8080/*", "http://host/a", false},
      {"http://host:80/*", "http://host/a", true},
      {"http://host/*", "http://host:9000/a", true},
      {"http://host/ads.js", "http://host/ads.js", true},
      {"http://host/ads.js", "http://host/ads.jsx", false},
      {"http://host/*.js", "http://host/lib/x.js", true},
      {"http://host/*.js", "http://host/lib/x.js?v=1", false},
      {"http://host/*.js*", "http://host/lib/x.js?v=1", true},
      {"http://host/a*b*c", "http://host/aXXbYYc", true},
      {"http://host/a*b*c", "http://host/aXXbYY", false},
      {"file:///tmp/*", "file:///tmp/a/b", true},
  };
  for (const Case& c : cases) {
    UrlPattern pattern;
    ASSERT_EQ(pattern.Parse(c.pattern), Result::kSuccess) << c.pattern;
    EXPECT_EQ(pattern.MatchesUrl(Url(c.url)), c.matches) << c.pattern << " " << c.url;
  }
}

TEST(UrlPatternTest, LongStarRunsStayLinear) {
  UrlPattern pattern;
  // The final "b" never occurs in the 5000 letters, so the match must fail. A matcher that tried
  // each split of the text among the 200 stars would practically never return.
  ASSERT_EQ(pattern.Parse("http://h/" + std::string(200, '*') + "b"), Result::kSuccess);
  EXPECT_FALSE(pattern.MatchesUrl(Url("http://h/" + std::string(5000, 'a'))));
}

}  // namespace
}  // namespace net
