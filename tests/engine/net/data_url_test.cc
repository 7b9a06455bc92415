/*
 * Checks that DataUrl::Parse splits a data URL into media type, charset and decoded bytes, and
 * that it refuses malformed ones without touching the media type passed in.
 */
#include "engine/net/data_url.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

TEST(DataUrlTest, ParsesMediaTypeCharsetAndData) {
  const struct {
    const char* url;
    const char* mime_type;
    const char* charset;
    // A std::string, so that binary results can be given with an explicit length.
    std::string data;
  } cases[] = {
      {"data:image/png;base64,iVBORw0KGgo=", "image/png", "", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"data:IMAGE/JPEG;BASE64,/9j/", "image/jpeg", "", std::string("\xff\xd8\xff", 3)},
      {"data:,A%20brief%20note", "text/plain", "US-ASCII", "A brief note"},
      {"data:;base64,aGk", "text/plain", "US-ASCII", "hi"},  // padding may be missing
      {"data:text/plain;charset=utf-8,caf%C3%A9", "text/plain", "utf-8", "caf\xc3\xa9"},
      {"data:text/html,<p>a</p>#fragment", "text/html", "", "<p>a</p>"},
      {"data:image/gif;base64,R0lG%0AODlh", "image/gif", "", "GIF89a"},  // white space inside base64
      {"data:text/plain,100%", "text/plain", "", "100%"},                // a lone percent stays
  };
  for (const auto& c : cases) {
    std::string mime_type, charset, data;
    ASSERT_TRUE(DataUrl::Parse(Url(c.url), &mime_type, &charset, &data)) << c.url;
    EXPECT_EQ(mime_type, c.mime_type) << c.url;
    EXPECT_EQ(charset, c.charset) << c.url;
    EXPECT_EQ(data, c.data) << c.url;
  }
}

TEST(DataUrlTest, RefusesWhatIsNotADataUrl) {
  for (const char* url : {"http://example.com/a.png", "data:image/png;base64", "data:image/png;base64,!!!!",
                          "data:image,abc", "data:ima ge/png,abc", "not a url"}) {
    // The preset value shows whether a failed parse wrote to its output. The refused forms include
    // a missing comma, a type without a slash and characters outside the base64 alphabet.
    std::string mime_type = "unchanged", charset, data;
    EXPECT_FALSE(DataUrl::Parse(Url(url), &mime_type, &charset, &data)) << url;
    EXPECT_EQ(mime_type, "unchanged") << url;
  }
}

}  // namespace
}  // namespace net
