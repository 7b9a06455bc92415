/*
 * Tests the HTTP cache in two parts: the rules that judge a response, and the store that keeps
 * entries. ComputeCacheUse decides from headers and age whether an entry is served, revalidated or
 * fetched anew, and IsCacheableResponse decides whether it is kept at all. HttpCache is then used
 * with a folder, to show that entries outlive the object, and without one, to show eviction by
 * size.
 */
#include "engine/net/http_cache/http_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/net/http_cache/http_cache_freshness.h"

namespace net {
namespace {

// A fixed time of receipt, from which each case counts its age.
const base::Time kNow = base::Time::UnixEpoch() + base::TimeDelta::FromDays(20000);

// Builds response headers from name and value pairs; the status line defaults to a 200 answer.
scoped_refptr<HttpResponseHeaders> Headers(const std::vector<std::pair<const char*, const char*>>& lines,
                                           const char* status = "HTTP/1.1 200 OK") {
  auto headers = base::MakeRefCounted<HttpResponseHeaders>(status);
  for (const auto& [name, value] : lines) headers->AddHeader(name, value);
  return headers;
}

// An entry past its lifetime is revalidated if it carries an ETag or Last-Modified to ask with,
// otherwise it is fetched again.
TEST(HttpCacheFreshnessTest, AnEntryIsFreshWhileYoungerThanItsLifetime) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> headers;
    int age_seconds;
    CacheUse expected;
  };
  // The lifetime is exclusive: with max-age=600 an age of 599 is fresh and 600 is not. An Age
  // header adds to the time spent here, so 595 and 10 make 605, past 600. Expires is ten minutes
  // after Date in these cases, which gives the same 600 seconds whatever the local clock says.
  const Case cases[] = {
      {{{"Cache-Control", "max-age=600"}}, 10, CacheUse::kFresh},
      {{{"Cache-Control", "public, max-age=600"}}, 599, CacheUse::kFresh},
      {{{"Cache-Control", "max-age=600"}}, 600, CacheUse::kFetch},
      {{{"Cache-Control", "max-age=600"}, {"ETag", "\"a\""}}, 700, CacheUse::kRevalidate},
      {{{"Cache-Control", "max-age=600"}, {"Age", "595"}}, 10, CacheUse::kFetch},
      {{{"Cache-Control", "no-cache, max-age=600"}, {"Last-Modified", "Thu, 01 Jan 1970 00:00:00 GMT"}},
       0,
       CacheUse::kRevalidate},
      {{{"Cache-Control", "no-cache"}}, 0, CacheUse::kFetch},
      // Expires counts from Date; max-age wins over it.
      {{{"Date", "Sun, 06 Nov 2094 08:49:37 GMT"}, {"Expires", "Sun, 06 Nov 2094 08:59:37 GMT"}},
       599,
       CacheUse::kFresh},
      {{{"Date", "Sun, 06 Nov 2094 08:49:37 GMT"}, {"Expires", "Sun, 06 Nov 2094 08:59:37 GMT"}},
       601,
       CacheUse::kFetch},
      {{{"Expires", "0"}, {"ETag", "\"a\""}}, 0, CacheUse::kRevalidate},
      {{{"Cache-Control", "max-age=5"}, {"Expires", "Sun, 06 Nov 2094 08:59:37 GMT"}}, 10, CacheUse::kFetch},
      // No lifetime at all: asked again.
      {{}, 0, CacheUse::kFetch},
      {{{"ETag", "\"a\""}}, 0, CacheUse::kRevalidate},
  };
  for (const Case& test : cases) {
    std::string text;
    for (const auto& [name, value] : test.headers) text += std::string(name) + ": " + value + "; ";
    SCOPED_TRACE(text + "age " + std::to_string(test.age_seconds));
    // The second argument is when the response came, the third is the moment of use.
    EXPECT_EQ(ComputeCacheUse(*Headers(test.headers), kNow, kNow + base::TimeDelta::FromSeconds(test.age_seconds)),
              test.expected);
  }
}

TEST(HttpCacheFreshnessTest, OnlyGetsAnsweredWith200WithoutNoStoreAreKept) {
  EXPECT_TRUE(IsCacheableResponse("GET", *Headers({})));
  EXPECT_FALSE(IsCacheableResponse("POST", *Headers({})));
  EXPECT_FALSE(IsCacheableResponse("GET", *Headers({}, "HTTP/1.1 404 Not Found")));
  EXPECT_FALSE(IsCacheableResponse("GET", *Headers({{"Cache-Control", "private, no-store"}})));
}

// An entry that differs from others only in its body; both of its times are kNow.
HttpCache::Entry EntryOf(std::string body) {
  return {"HTTP/1.1 200 OK", {{"Cache-Control", "max-age=60"}}, std::move(body), kNow, kNow};
}

TEST(HttpCacheTest, EntriesOnDiskAreNamedByHashAndFoundAgainByANewCache) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath folder = dir.GetPath().Append("Cache");
  // The fragment is dropped from the key, since it is never sent to a server, while the query
  // stays.
  const std::string key = HttpCache::KeyFor("http://a.test/x?y#frag");
  EXPECT_EQ(key, "http://a.test/x?y");
  {
    // A limit of 0 does not mean that nothing fits: the entry is stored and found again. The block
    // ends this cache, so the one opened below can have the entry only from disk.
    auto cache = base::MakeRefCounted<HttpCache>(folder, 0);
    cache->Store(key, EntryOf("body"));
    EXPECT_GT(cache->ComputeSize(), 4);
  }
  EXPECT_TRUE(base::PathExists(folder.Append(HttpCache::FileNameFor(key))));
  EXPECT_EQ(HttpCache::FileNameFor(key).size(), 64u);
  auto cache = base::MakeRefCounted<HttpCache>(folder, 0);
  std::optional<HttpCache::Entry> entry = cache->Lookup(key);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->body, "body");
  EXPECT_EQ(entry->response_time, kNow);
  ASSERT_EQ(entry->headers.size(), 1u);
  EXPECT_EQ(entry->headers[0].value, "max-age=60");
  // Clearing has to remove the file too, or the next cache on this folder would find the entry
  // again.
  cache->Clear();
  EXPECT_EQ(cache->ComputeSize(), 0);
  EXPECT_FALSE(base::PathExists(folder.Append(HttpCache::FileNameFor(key))));
}

TEST(HttpCacheTest, TheLimitPushesOutTheLeastRecentlyUsed) {
  // Each entry takes about 185 bytes: two fit, the third pushes one out.
  auto cache = base::MakeRefCounted<HttpCache>(base::FilePath(), 500);
  cache->Store("a", EntryOf(std::string(100, 'a')));
  cache->Store("b", EntryOf(std::string(100, 'b')));
  // This lookup counts as a use, which makes b the least recently used. Without it a would be the
  // one to go.
  ASSERT_TRUE(cache->Lookup("a"));
  cache->Store("c", EntryOf(std::string(100, 'c')));
  EXPECT_TRUE(cache->Lookup("a"));
  EXPECT_FALSE(cache->Lookup("b"));
  EXPECT_TRUE(cache->Lookup("c"));
  // The body alone exceeds the limit of 500. Such an entry is not kept, and it must not push out
  // the others on the way, so a is still there.
  cache->Store("huge", EntryOf(std::string(600, 'h')));
  EXPECT_FALSE(cache->Lookup("huge"));
  EXPECT_TRUE(cache->Lookup("a"));
  EXPECT_LE(cache->ComputeSize(), 500);
}

}  // namespace
}  // namespace net
