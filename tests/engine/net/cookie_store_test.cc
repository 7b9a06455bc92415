/*
 * Exercises CookieStore as a whole: setting and reading cookie lines, overwriting, expiry,
 * eviction, deletion and storage on disk. The fixture supplies a task executor, a thread pool and
 * a temporary folder, and can record the changes a store reports. Those notices are read only
 * after the run loop has gone idle. Most tests give the store an empty path, which keeps it in
 * memory; the persistence test gives it a file and opens a second store on that file.
 */
#include "engine/net/cookies/cookie_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/net/cookies/context_cookie_manager.h"

namespace net {
namespace {

// The options of a caller that may see and set HttpOnly cookies. A plain CookieOptions() in the
// tests plays the script, which may not.
constexpr CookieOptions kHttp{.include_httponly = true};

class CookieStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("CookieStoreTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
  }
  void TearDown() override {
    // Lets the tasks already posted to this thread run while the pool still exists. The temporary
    // folder is a member, so it is removed only after the pool is gone.
    base::RunLoop().RunUntilIdle();
    base::ThreadPoolInstance::Destroy();
  }

  // The changes of `store` as "cause:name=value", in order.
  void Record(CookieStore* store) {
    // The callback holds a bare pointer to changes_, so the store must not report changes after
    // the fixture is destroyed.
    store->SetChangeCallback(base::BindRepeating(
        [](std::vector<std::string>* seen, const CookieChangeInfo& change) {
          // The cause is written as its number, so the expected strings below depend on the order
          // of the enum: 0 for an insertion, 3 for an overwritten cookie, 5 for an evicted one and
          // 6 for one removed by an expired line.
          seen->push_back(std::to_string(static_cast<int>(change.cause)) + ":" + change.cookie.name() + "=" +
                          change.cookie.value());
        },
        &changes_));
  }

  // Blocks until the store reports the flush as done. The loop ends only through the closure, so a
  // Flush that dropped its callback would hang the test.
  void FlushAndWait(CookieStore* store) {
    base::RunLoop run_loop;
    store->Flush(run_loop.QuitClosure());
    run_loop.Run();
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  std::vector<std::string> changes_;
};

TEST_F(CookieStoreTest, CookiesGoLongerPathsFirstThenOlderAndScriptsMissHttpOnlyOnes) {
  auto store = base::MakeRefCounted<CookieStore>(base::FilePath());
  const Url url("http://shop.test/a/b");
  ASSERT_TRUE(store->SetCookieLine(url, "old=1; Path=/", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(url, "deep=2; Path=/a", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(url, "new=3; Path=/", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(url, "h=4; HttpOnly", kHttp).IsInclude());
  // h has no Path and gets the default /a from the URL, the same as deep. The two longer paths go
  // first, and within each path length the older cookie leads: deep before h, old before new.
  EXPECT_EQ(store->GetCookieLine(url, kHttp), "deep=2; h=4; old=1; new=3");
  EXPECT_EQ(store->GetCookieLine(url, CookieOptions()), "deep=2; old=1; new=3");
  // A script may neither set an HttpOnly cookie nor replace one.
  EXPECT_TRUE(
      store->SetCookieLine(url, "x=1; HttpOnly", CookieOptions()).HasExclusionReason(CookieInclusionStatus::kHttpOnly));
  // h=5 has the same name, host and default path as h=4, so it would replace the HttpOnly cookie
  // if the options allowed it.
  EXPECT_TRUE(
      store->SetCookieLine(url, "h=5", CookieOptions()).HasExclusionReason(CookieInclusionStatus::kOverwriteHttpOnly));
  // Plain http leaves a secure cookie of the name alone.
  ASSERT_TRUE(store->SetCookieLine(Url("https://shop.test/"), "s=1; Secure", kHttp).IsInclude());
  EXPECT_TRUE(store->SetCookieLine(Url("http://shop.test/"), "s=2", kHttp)
                  .HasExclusionReason(CookieInclusionStatus::kOverwriteSecure));
}

TEST_F(CookieStoreTest, AnOverwriteKeepsTheOrderAndAnExpiredCookieDeletesItsMatch) {
  auto store = base::MakeRefCounted<CookieStore>(base::FilePath());
  Record(store.get());
  const Url url("http://shop.test/");
  ASSERT_TRUE(store->SetCookieLine(url, "a=1", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(url, "b=1", kHttp).IsInclude());
  // The new value takes over the creation time of the old one, so a still goes ahead of b although
  // it was set last.
  ASSERT_TRUE(store->SetCookieLine(url, "a=2", kHttp).IsInclude());
  EXPECT_EQ(store->GetCookieLine(url, kHttp), "a=2; b=1");
  ASSERT_TRUE(store->SetCookieLine(url, "b=gone; Max-Age=0", kHttp).IsInclude());
  EXPECT_EQ(store->GetCookieLine(url, kHttp), "a=2");
  // Change notices arrive through the task queue, so the loop has to run before changes_ is
  // compared.
  base::RunLoop().RunUntilIdle();
  // An overwrite gives two notices: the old cookie leaves as 3:a=1, then the new one arrives as
  // 0:a=2. The expired line gives only the removal of b=1; "gone" is never inserted.
  EXPECT_EQ(changes_, (std::vector<std::string>{"0:a=1", "0:b=1", "3:a=1", "0:a=2", "6:b=1"}));
}

TEST_F(CookieStoreTest, ASiteKeepsItsLast180CookiesTheLeastRecentlyUsedGoingFirst) {
  auto store = base::MakeRefCounted<CookieStore>(base::FilePath());
  Record(store.get());
  ASSERT_TRUE(store->SetCookieLine(Url("http://x.shop.test/"), "c0=1", kHttp).IsInclude());
  // With c0 this makes 180 cookies on two hosts. Both belong to the site shop.test, and the limit
  // counts by site, not by host.
  for (int i = 1; i < 180; ++i) {
    ASSERT_TRUE(store->SetCookieLine(Url("http://a.shop.test/"), "c" + std::to_string(i) + "=1", kHttp).IsInclude());
  }
  ASSERT_TRUE(store->SetCookieLine(Url("http://other.test/"), "o=1", kHttp).IsInclude());
  // c0, the oldest, is used now: c1 is the least recently used when the 181st cookie of shop.test comes.
  EXPECT_EQ(store->GetCookieLine(Url("http://x.shop.test/"), kHttp), "c0=1");
  ASSERT_TRUE(store->SetCookieLine(Url("http://b.shop.test/"), "late=1; Domain=shop.test", kHttp).IsInclude());
  base::RunLoop().RunUntilIdle();
  ASSERT_FALSE(changes_.empty());
  EXPECT_EQ(changes_.back(), "5:c1=1");
  // 180 are left for shop.test after c1 went, plus the one of other.test, which does not count
  // towards that limit.
  EXPECT_EQ(store->GetAllCookies().size(), 181u);
}

TEST_F(CookieStoreTest, PersistentCookiesOutliveTheStoreInAnOwnerOnlyFileAndSessionCookiesDoNot) {
  const base::FilePath file = dir_.GetPath().Append("Cookies");
  const Url url("http://shop.test/");
  {
    auto store = base::MakeRefCounted<CookieStore>(file);
    ASSERT_TRUE(store->SetCookieLine(url, "a=1; Max-Age=3600", kHttp).IsInclude());
    ASSERT_TRUE(store->SetCookieLine(url, "s=2", kHttp).IsInclude());
    ASSERT_TRUE(store->SetCookieLine(url, "h=3; HttpOnly; Max-Age=3600", kHttp).IsInclude());
    FlushAndWait(store.get());
    // Written behind: a change after the flush goes with the context's end, which commits what waits.
    ASSERT_TRUE(store->SetCookieLine(url, "late=4; Max-Age=3600", kHttp).IsInclude());
    // No loop is run after this call, so it has to write the waiting cookie before it returns; the
    // next store reads the file straight away.
    store->CommitNow();
  }
  struct stat info {};
  ASSERT_EQ(stat(file.value().c_str(), &info), 0);
  // The mask keeps just the permission bits: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto store = base::MakeRefCounted<CookieStore>(file);
  // s=2 had no Max-Age, so it ended with the first store. The order of creation survives the
  // reload, as does the HttpOnly flag's cookie h.
  EXPECT_EQ(store->GetCookieLine(url, kHttp), "a=1; h=3; late=4");

  auto in_memory = base::MakeRefCounted<CookieStore>(base::FilePath());
  ASSERT_TRUE(in_memory->SetCookieLine(url, "a=1; Max-Age=3600", kHttp).IsInclude());
  // With no file there is nothing to write, yet the closure still has to run or this wait would
  // not end.
  FlushAndWait(in_memory.get());
}

TEST_F(CookieStoreTest, ADeletionFilterPicksByUrlAndNameOrBySite) {
  auto store = base::MakeRefCounted<CookieStore>(base::FilePath());
  ASSERT_TRUE(store->SetCookieLine(Url("http://a.shop.test/"), "a=1", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(Url("http://b.shop.test/"), "a=1", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(Url("http://b.shop.test/"), "b=1", kHttp).IsInclude());
  ASSERT_TRUE(store->SetCookieLine(Url("http://other.test/"), "a=1", kHttp).IsInclude());
  // Both conditions must hold: a on a.shop.test fails the URL and b on b.shop.test fails the name,
  // which leaves one match.
  CookieDeletionFilter by_url{.url = Url("http://b.shop.test/"), .cookie_name = "a"};
  EXPECT_EQ(store->DeleteMatching([&](const CanonicalCookie& c) { return CookieDeletionFilterMatches(by_url, c); }),
            1u);
  // A site takes in its subdomains, so this removes the two cookies left on a.shop.test and
  // b.shop.test.
  CookieDeletionFilter by_site{.including_domains = std::vector<std::string>{"shop.test"}};
  EXPECT_EQ(store->DeleteMatching([&](const CanonicalCookie& c) { return CookieDeletionFilterMatches(by_site, c); }),
            2u);
  ASSERT_EQ(store->GetAllCookies().size(), 1u);
  EXPECT_EQ(store->GetAllCookies()[0].domain(), "other.test");
}

}  // namespace
}  // namespace net
