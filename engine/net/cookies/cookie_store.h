#pragma once

// The cookies of one network context: kept in memory, and for a context on disk also in its cookie database
// (cookie_database.h), read whole at the first use and written behind: changes gather into one transaction,
// committed on the worker pool within a second, on Flush and when the store goes. Session cookies never reach
// the disk.
//
// The store keeps at most 180 cookies a registrable domain, the least recently used going first; creation
// times are distinct, so that cookies of equal paths keep one order. A cookie set over an equivalent one (same
// name, domain and path) replaces it with its creation time; an expired one only deletes it.
//
//   auto store = base::MakeRefCounted<net::CookieStore>(folder.Append("Cookies"));   // empty: in memory
//   store->SetCookieLine(url, "a=1; Max-Age=60", net::CookieOptions{.include_httponly = true});
//   std::string header = store->GetCookieLine(url, {.include_httponly = true});
//
// Thread-safe: the network thread's loads and the main thread's cookie manager use one store. Every change is
// handed to the change callback on the sequence that set it, in order.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/net/cookies/canonical_cookie.h"
#include "engine/net/cookies/cookie_change.h"
#include "engine/net/url.h"

namespace net {

class CookieDatabase;

class CookieStore : public base::RefCountedThreadSafe<CookieStore> {
 public:
  static constexpr size_t kMaxCookiesPerSite = 180;
  // How long a change may wait before it is written.
  static constexpr base::TimeDelta kCommitDelay = base::TimeDelta::FromSeconds(1);

  using ChangeCallback = base::RepeatingCallback<void(const CookieChangeInfo&)>;
  using CookiePredicate = std::function<bool(const CanonicalCookie&)>;

  // `database_path` empty: in memory only.
  explicit CookieStore(base::FilePath database_path);
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  // Changes from now on run `callback` on the calling sequence; a null callback stops them.
  void SetChangeCallback(ChangeCallback callback);

  // Every cookie, by domain, then longer paths first, then older.
  std::vector<CanonicalCookie> GetAllCookies();
  // The cookies that go with a request for `url`: longer paths first, then older.
  std::vector<CanonicalCookie> GetCookieList(const Url& url, const CookieOptions& options);
  // Their Cookie header; "" when none goes.
  std::string GetCookieLine(const Url& url, const CookieOptions& options);

  // Stores `cookie`, come from `source_url`; the status says why not.
  CookieAccessResult SetCanonicalCookie(CanonicalCookie cookie, const Url& source_url, const CookieOptions& options);
  // A Set-Cookie line of a response for `url` (or a page's assignment, without HttpOnly in the options).
  CookieInclusionStatus SetCookieLine(const Url& url, std::string_view line, const CookieOptions& options);

  // Deletes the cookies `predicate` picks (cause kExplicit); answers how many went.
  uint32_t DeleteMatching(const CookiePredicate& predicate);

  // Writes what waits now; `done` runs on the calling sequence once it is on disk (at once in memory).
  void Flush(base::OnceClosure done);
  // Writes what waits before it returns: the context's end.
  void CommitNow();

 private:
  friend class base::RefCountedThreadSafe<CookieStore>;
  ~CookieStore();

  // By registrable domain.
  using CookieMap = std::multimap<std::string, CanonicalCookie>;

  // Under lock_.
  void LoadIfNeeded();
  void Notify(const CanonicalCookie& cookie, CookieChangeCause cause);
  void Remove(CookieMap::iterator it, CookieChangeCause cause);
  void RemoveExpired(const std::string& site, base::Time now);
  void EvictIfFull(const std::string& site);
  base::Time UniqueCreationTime(base::Time wanted);
  void QueueWrite(const CanonicalCookie& cookie, bool remove);

  static void CommitOnWorker(scoped_refptr<CookieStore> store);
  void Commit();

  std::mutex lock_;
  const base::FilePath database_path_;
  bool loaded_ = false;
  CookieMap cookies_;
  base::Time last_creation_;
  ChangeCallback change_callback_;
  scoped_refptr<base::SequencedTaskRunner> change_runner_;
  // The database and its writes, on one sequence of the worker pool.
  scoped_refptr<base::SequencedTaskRunner> database_runner_;
  // Taken before lock_ by whoever writes, so that batches reach the file in order.
  std::mutex database_lock_;
  std::unique_ptr<CookieDatabase> database_;
  std::vector<std::pair<CanonicalCookie, bool>> pending_writes_;
  bool commit_scheduled_ = false;
};

}  // namespace net
