#include "engine/net/http_byte_range.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace net {
namespace {

struct RangeCase {
  std::string_view header;
  int64_t size;
  // -1 for first: refused (does not parse as one range, or not satisfiable).
  int64_t first;
  int64_t length;
};

TEST(HttpByteRangeTest, RequestedRangeOfAResource) {
  const RangeCase cases[] = {
      {"bytes=0-0", 4000, 0, 1},
      {"bytes=0-99", 4000, 0, 100},
      {"bytes=100-", 4000, 100, 3900},
      {"bytes=-500", 4000, 3500, 500},
      {"bytes=-5000", 4000, 0, 4000},       // a suffix longer than the resource is all of it
      {"bytes=3990-5000", 4000, 3990, 10},  // the last byte is clipped to the end
      {"bytes=3999-", 4000, 3999, 1},
      {"BYTES = 5 - 9", 4000, 5, 5},  // unit without case, spaces around the parts
      {"bytes=, 5-9 ,", 4000, 5, 5},  // empty list elements name nothing
      {"bytes=4000-", 4000, -1, 0},   // first byte at the end
      {"bytes=5000-", 4000, -1, 0},
      {"bytes=-0", 4000, -1, 0},       // an empty suffix
      {"bytes=0-", 0, -1, 0},          // nothing to serve from an empty resource
      {"bytes=0-1,3-4", 4000, -1, 0},  // several ranges
      {"bytes=9-5", 4000, -1, 0},      // last before first
      {"bytes=+1-5", 4000, -1, 0},
      {"bytes=1 2-5", 4000, -1, 0},
      {"bytes=a-5", 4000, -1, 0},
      {"bytes=-", 4000, -1, 0},
      {"bytes=5", 4000, -1, 0},
      {"items=0-5", 4000, -1, 0},
      {"0-5", 4000, -1, 0},
      {"bytes=99999999999999999999-", 4000, -1, 0},  // beyond 63 bits
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.header);
    HttpRequestHeaders headers;
    headers.SetHeader("range", c.header);
    int64_t first = -7;
    int64_t length = -7;
    const bool ok = GetRequestedByteRange(headers, c.size, &first, &length);
    EXPECT_EQ(ok, c.first >= 0);
    if (ok) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(length, c.length);
    }
  }
}

TEST(HttpByteRangeTest, WithoutRangeHeaderTheWholeResource) {
  int64_t first = -1;
  int64_t length = -1;
  ASSERT_TRUE(GetRequestedByteRange(HttpRequestHeaders(), 300, &first, &length));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(length, 300);
}

TEST(HttpByteRangeTest, ParsedFormsKeepTheirKind) {
  HttpByteRange range;
  ASSERT_TRUE(ParseSingleRangeHeader("bytes=-20", &range));
  EXPECT_EQ(range, HttpByteRange::Suffix(20));
  ASSERT_TRUE(ParseSingleRangeHeader("bytes=7-", &range));
  EXPECT_EQ(range, HttpByteRange::RightUnbounded(7));
  ASSERT_TRUE(ParseSingleRangeHeader("bytes=7-9", &range));
  EXPECT_EQ(range, HttpByteRange::Bounded(7, 9));
  // A refused header leaves the range as it was.
  EXPECT_FALSE(ParseSingleRangeHeader("bytes=1-2,4-5", &range));
  EXPECT_EQ(range, HttpByteRange::Bounded(7, 9));
}

}  // namespace
}  // namespace net
