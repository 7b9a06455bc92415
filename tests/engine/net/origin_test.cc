/*
 * Checks how an Origin is derived from a URL and when two origins count as the same. URLs without
 * a usable tuple give opaque origins, which serialize as "null" and match by identity instead of
 * by content.
 */
#include "engine/net/origin.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(OriginTest, TupleOrOpaqueByUrl) {
  struct Case {
    const char* url;
    const char* serialized;
  } cases[] = {
      {"https://a.test:443/x?y#z", "https://a.test"},
      {"http://A.Test:8080/", "http://a.test:8080"},
      {"http://a.test:80", "http://a.test"},
      {"app://bundle/index.html", "app://bundle"},
      {"file:///home/u/index.html", "file://"},
      {"data:text/html,<p>x", "null"},
      {"about:blank", "null"},
      {"not a url", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Origin::Create(Url(c.url)).Serialize(), c.serialized) << c.url;
}

TEST(OriginTest, AnOpaqueOriginIsSameOriginOnlyWithItsCopies) {
  const Origin data = Origin::Create(Url("data:text/html,x"));
  const Origin copy = data;
  // Parsed from the same text as data, yet a different origin: each Create call on such a URL
  // makes a new one, and copying alone preserves it.
  const Origin again = Origin::Create(Url("data:text/html,x"));
  EXPECT_TRUE(data.IsSameOriginWith(copy));
  EXPECT_FALSE(data.IsSameOriginWith(again));
  EXPECT_FALSE(data.IsSameOriginWith(Origin::Create(Url("https://a.test/"))));

  EXPECT_TRUE(Origin::Create(Url("https://a.test/1")).IsSameOriginWith(Origin::Create(Url("https://a.test:443/2"))));
  EXPECT_FALSE(Origin::Create(Url("https://a.test/")).IsSameOriginWith(Origin::Create(Url("http://a.test/"))));
  EXPECT_FALSE(Origin::Create(Url("https://a.test/")).IsSameOriginWith(Origin::Create(Url("https://a.test:8443/"))));
}

}  // namespace
}  // namespace net
