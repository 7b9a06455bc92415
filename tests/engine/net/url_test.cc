/*
 * Checks URL parsing with its canonical form, and the conversion between file URLs and file paths
 * in both directions. The tables give an input and the exact expected text, with an empty
 * expectation standing for a refused input. The file URL tests build on Url: a path becomes a Url
 * by percent-encoding, and a Url becomes a path by undoing it, so a round trip must give back the
 * same bytes.
 */
#include "engine/net/url.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/net/file_url.h"

namespace net {
namespace {

// The host is empty both for file URLs and for schemes without "//", where everything after the
// colon counts as the path.
struct UrlCase {
  std::string_view input;
  // Empty: invalid.
  std::string_view spec;
  std::string_view host;
  std::string_view path;
};

// Dot segments are resolved from left to right: in "/a/./b/../c" the "." vanishes and ".." takes
// "b" away, leaving "/a/c". Going up stops at the root, so "/a/../../b" becomes "/b".
TEST(UrlTest, ParsesAndCanonicalises) {
  const UrlCase cases[] = {
      {"HTTP://Example.COM:8080/a/./b/../c?x=1#top", "http://example.com:8080/a/c?x=1#top", "example.com", "/a/c"},
      {"  https://example.com  ", "https://example.com/", "example.com", "/"},
      {"file:///opt/app/app.pelk/index.html", "file:///opt/app/app.pelk/index.html", "",
       "/opt/app/app.pelk/index.html"},
      {"file:///a/../../b", "file:///b", "", "/b"},
      {"file:///a/b/..", "file:///a/", "", "/a/"},
      {"http://user:pw@host/p", "http://user:pw@host/p", "host", "/p"},
      {"http://[::1]:80/", "http://[::1]:80/", "[::1]", "/"},
      {"mailto:someone@example.com", "mailto:someone@example.com", "", "someone@example.com"},
      {"kestrane-app+x.1:thing", "kestrane-app+x.1:thing", "", "thing"},
      {"no scheme here", "", "", ""},
      {":/missing", "", "", ""},
      {"1http://x/", "", "", ""},
      {"http://host:8o/", "", "", ""},
      {"http://ho st/", "", "", ""},
      {"http://host:65535/", "http://host:65535/", "host", "/"},
      {"http://host:65536/", "", "", ""},
      {"http://host:99999/", "", "", ""},
      {"http://[::1", "", "", ""},
      {"http://[::1]x/", "", "", ""},
      {"http://[]/", "", "", ""},
      {"http://[fe80::1%eth0]/", "", "", ""},
      {"http://ho]st/", "", "", ""},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.input);
    const Url url(c.input);
    EXPECT_EQ(url.is_valid(), !c.spec.empty());
    // An invalid URL has an empty spec, so the one expectation serves for both outcomes.
    EXPECT_EQ(url.spec(), c.spec);
    if (!url.is_valid()) continue;
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.path(), c.path);
  }
}

TEST(UrlTest, PartsOfAUrl) {
  const Url url("http://example.com:81/p?q#r");
  EXPECT_EQ(url.scheme(), "http");
  // The port is text as written in the URL, not a number.
  EXPECT_EQ(url.port(), "81");
  EXPECT_TRUE(url.has_query());
  EXPECT_EQ(url.query(), "q");
  EXPECT_TRUE(url.has_ref());
  EXPECT_EQ(url.ref(), "r");
  EXPECT_FALSE(Url("http://example.com/").has_query());
}

struct FileUrlCase {
  std::string_view url;
  // Empty: no path.
  std::string_view path;
};

TEST(FileUrlTest, UrlToPath) {
  // Escapes are decoded to raw bytes, so "%23" becomes a "#" within the file name, and "%C3%A9"
  // becomes the two UTF-8 bytes of one letter.
  const FileUrlCase cases[] = {
      {"file:///opt/app/app.pelk/lib/main.js", "/opt/app/app.pelk/lib/main.js"},
      {"file://localhost/etc/hosts", "/etc/hosts"},
      {"FILE:///a%20b/%23c%3Fd%25", "/a b/#c?d%"},
      {"file:///caf%C3%A9", "/caf\xC3\xA9"},
      {"file:///bad%zzescape", "/bad%zzescape"},  // not an escape: kept
      {"file:///trailing%2", "/trailing%2"},
      {"file:///cut%00short", ""},    // a NUL would cut the path short
      {"file://server/share/a", ""},  // no other hosts
      {"http://example.com/a", ""},
      {"not a url", ""},
  };
  for (const FileUrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    base::FilePath path;
    EXPECT_EQ(FileUrlToFilePath(Url(c.url), &path), !c.path.empty());
    // The path is compared only after a success; its content after a refusal is not laid down
    // here.
    if (!c.path.empty()) EXPECT_EQ(path.value(), c.path);
  }
}

TEST(FileUrlTest, PathToUrlAndBack) {
  const std::string_view paths[] = {
      "/opt/app/app.pelk/index.html",
      "/with space/and#hash/and?question/and%percent",
      "/caf\xC3\xA9/\x01\x7F",
      "/keep/sub-delims!$&'()*+,;=:@~",
  };
  for (const std::string_view text : paths) {
    SCOPED_TRACE(text);
    const Url url = FilePathToFileUrl(base::FilePath(text));
    ASSERT_TRUE(url.is_valid());
    // An unescaped "?" or "#" in a file name would start a query or a fragment and cut the path at
    // that point, so neither part may appear.
    EXPECT_FALSE(url.has_query());
    EXPECT_FALSE(url.has_ref());
    base::FilePath back;
    ASSERT_TRUE(FileUrlToFilePath(url, &back));
    EXPECT_EQ(back.value(), text);
  }
  EXPECT_EQ(FilePathToFileUrl(base::FilePath("/a b#c")).spec(), "file:///a%20b%23c");
  // A file URL needs an absolute path, so a relative one gives an invalid Url instead of being
  // resolved against the current folder.
  EXPECT_FALSE(FilePathToFileUrl(base::FilePath("relative/path")).is_valid());
}

}  // namespace
}  // namespace net
