/*
 * Keeps cookies in a multimap keyed by registrable domain, so that a request or a set looks at one
 * site's cookies only. Calls that read or change cookies take lock_ and run LoadIfNeeded before
 * they touch the map. A removal or insertion is queued for the file, announced to the change
 * callback and then made in the map. Queued writes leave through Commit, which takes
 * database_lock_ first and lock_ second; the opposite order elsewhere could deadlock. Without a
 * path database_ stays null, and the same code runs with nothing queued.
 */
#include "engine/net/cookies/cookie_store.h"

#include <algorithm>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/thread_pool.h"
#include "engine/net/cookies/cookie_database.h"
#include "engine/net/site_for_cookies.h"

namespace net {

namespace {

// Gives the map key of a cookie's domain. The leading dot goes first, so that ".example.com" and
// "example.com" share one key, the one GetCookieList derives from a URL.
std::string SiteOfDomain(const std::string& domain) {
  return RegistrableDomainOf(domain.starts_with('.') ? domain.substr(1) : domain);
}

std::string HostOf(const Url& url) {
  std::string host = base::ToLowerASCII(url.host());
  // An IPv6 host loses its brackets: "[::1]" is matched as "::1". The size test keeps front() and
  // back() off an empty host.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return host;
}

// Longer paths first, then older: the order a Cookie header lists them in.
bool SendsBefore(const CanonicalCookie& a, const CanonicalCookie& b) {
  // "/docs" (5 characters) goes before "/" (1) whatever their ages; age decides only between equal
  // lengths.
  if (a.path().size() != b.path().size()) return a.path().size() > b.path().size();
  return a.creation_date() < b.creation_date();
}

}  // namespace

CookieStore::CookieStore(base::FilePath database_path) : database_path_(std::move(database_path)) {
  if (!database_path_.empty()) {
    database_ = std::make_unique<CookieDatabase>(database_path_);
    database_runner_ = base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});
  }
}

CookieStore::~CookieStore() {
  // Nothing else holds the store: what waits is written now.
  if (!pending_writes_.empty()) CommitNow();
}

void CookieStore::SetChangeCallback(ChangeCallback callback) {
  std::lock_guard<std::mutex> hold(lock_);
  change_callback_ = std::move(callback);
  // Captured together with the callback, so that Notify posts to the sequence that subscribed.
  // Tasks already posted hold their own copy of the callback and still run after it is replaced or
  // cleared.
  change_runner_ = change_callback_ ? base::SequencedTaskRunner::CurrentDefaultHandle::Get() : nullptr;
}

void CookieStore::LoadIfNeeded() {
  if (loaded_) return;
  loaded_ = true;
  if (!database_) return;
  // The first use waits for the file: the cookies must be there before anything is sent or set.
  base::ScopedAllowBlocking allow_blocking;
  const base::Time now = base::Time::Now();
  for (CanonicalCookie& cookie : database_->Load()) {
    if (cookie.IsExpired(now)) {
      // A cookie that expired while on disk goes without a notification, but its row is queued for
      // deletion.
      QueueWrite(cookie, /*remove=*/true);
      continue;
    }
    // Starting from the newest stored time keeps UniqueCreationTime ahead of every cookie loaded
    // here.
    last_creation_ = std::max(last_creation_, cookie.creation_date());
    std::string site = SiteOfDomain(cookie.domain());
    cookies_.emplace(std::move(site), std::move(cookie));
  }
}

void CookieStore::Notify(const CanonicalCookie& cookie, CookieChangeCause cause) {
  if (!change_callback_) return;
  // Posted, not run: the caller holds lock_, which is not recursive, so a callback run here could
  // not use the store. Posting under the lock also keeps the tasks in the order of the changes.
  change_runner_->PostTask(
      base::BindOnce([](ChangeCallback callback, CookieChangeInfo change) { callback.Run(change); }, change_callback_,
                     CookieChangeInfo{cookie, CookieAccessResult{}, cause}));
}

void CookieStore::QueueWrite(const CanonicalCookie& cookie, bool remove) {
  // When a session cookie replaces a persistent one, Remove has already queued the old row's
  // deletion, so the file ends up with neither.
  if (!database_ || !cookie.IsPersistent()) return;
  pending_writes_.emplace_back(cookie, remove);
  // One delayed task serves a whole batch: ten changes within the delay make one commit. The
  // reference bound to the task keeps the store alive until then.
  if (commit_scheduled_) return;
  commit_scheduled_ = true;
  database_runner_->PostDelayedTask(base::BindOnce(&CookieStore::CommitOnWorker, base::WrapRefCounted(this)),
                                    kCommitDelay);
}

// static
void CookieStore::CommitOnWorker(scoped_refptr<CookieStore> store) { store->Commit(); }

void CookieStore::Commit() {
  std::lock_guard<std::mutex> hold_database(database_lock_);
  std::vector<CookieDatabase::Change> changes;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Reset in the same locked section that empties the batch, so a later change sees false and
    // schedules its own commit.
    commit_scheduled_ = false;
    for (auto& [cookie, remove] : pending_writes_) changes.push_back({std::move(cookie), remove});
    pending_writes_.clear();
  }
  // Written with lock_ released, so that disk time does not hold up cookie reads, but with
  // database_lock_ still held, as CommitNow can run beside the worker.
  database_->Commit(changes);
}

void CookieStore::CommitNow() {
  if (!database_) return;
  base::ScopedAllowBlocking allow_blocking;
  Commit();
}

void CookieStore::Remove(CookieMap::iterator it, CookieChangeCause cause) {
  // The queue and the notification need the cookie, so both come before the erase that destroys
  // it.
  QueueWrite(it->second, /*remove=*/true);
  Notify(it->second, cause);
  cookies_.erase(it);
}

void CookieStore::RemoveExpired(const std::string& site, base::Time now) {
  auto [begin, end] = cookies_.equal_range(site);
  for (auto it = begin; it != end;) {
    // Taken before Remove, because the erase invalidates `it`; other iterators, `end` among them,
    // stay valid.
    auto next = std::next(it);
    if (it->second.IsExpired(now)) Remove(it, CookieChangeCause::kExpired);
    it = next;
  }
}

void CookieStore::EvictIfFull(const std::string& site) {
  // Runs after the insertion: a 181st cookie is briefly held, then one goes and 180 remain.
  while (cookies_.count(site) > kMaxCookiesPerSite) {
    auto [begin, end] = cookies_.equal_range(site);
    // Among equal access times the cookie inserted first goes, since the multimap keeps insertion
    // order within a key and min_element returns the first minimum.
    auto oldest = std::min_element(begin, end, [](const auto& a, const auto& b) {
      return a.second.last_access_date() < b.second.last_access_date();
    });
    Remove(oldest, CookieChangeCause::kEvicted);
  }
}

base::Time CookieStore::UniqueCreationTime(base::Time wanted) {
  // With the last time at 1000 microseconds, a wanted 1000 or 400 becomes 1001, while 2000 is
  // kept. The times given out only ever grow.
  if (wanted <= last_creation_) wanted = last_creation_ + base::TimeDelta::FromMicroseconds(1);
  last_creation_ = wanted;
  return wanted;
}

std::vector<CanonicalCookie> CookieStore::GetAllCookies() {
  std::lock_guard<std::mutex> hold(lock_);
  LoadIfNeeded();
  const base::Time now = base::Time::Now();
  std::vector<CanonicalCookie> all;
  for (auto it = cookies_.begin(); it != cookies_.end();) {
    auto next = std::next(it);
    if (it->second.IsExpired(now)) {
      Remove(it, CookieChangeCause::kExpired);
    } else {
      all.push_back(it->second);
    }
    it = next;
  }
  std::stable_sort(all.begin(), all.end(), [](const CanonicalCookie& a, const CanonicalCookie& b) {
    if (a.domain() != b.domain()) return a.domain() < b.domain();
    return SendsBefore(a, b);
  });
  return all;
}

std::vector<CanonicalCookie> CookieStore::GetCookieList(const Url& url, const CookieOptions& options) {
  std::vector<CanonicalCookie> list;
  // Checked before the lock, so that such a URL does not make the store load its file.
  if (!url.is_valid() || !IsCookieableScheme(url)) return list;
  std::lock_guard<std::mutex> hold(lock_);
  LoadIfNeeded();
  const std::string site = RegistrableDomainOf(HostOf(url));
  const base::Time now = base::Time::Now();
  RemoveExpired(site, now);
  auto [begin, end] = cookies_.equal_range(site);
  for (auto it = begin; it != end; ++it) {
    if (!it->second.IncludeForRequestUrl(url, options).IsInclude()) continue;
    // Set before the copy, so the returned cookie carries the new date too. EvictIfFull picks its
    // victim by this date.
    if (options.update_access_time) it->second.set_last_access_date(now);
    list.push_back(it->second);
  }
  std::stable_sort(list.begin(), list.end(), &SendsBefore);
  return list;
}

std::string CookieStore::GetCookieLine(const Url& url, const CookieOptions& options) {
  return CookieLineOf(GetCookieList(url, options));
}

CookieAccessResult CookieStore::SetCanonicalCookie(CanonicalCookie cookie, const Url& source_url,
                                                   const CookieOptions& options) {
  CookieAccessResult result{CheckCookieSourceUrl(source_url)};
  if (!result.status.IsInclude()) return result;
  // These three checks add up instead of stopping at the first, so one status can carry several
  // reasons. They need no stored cookie and run before the lock.
  if (cookie.httponly() && !options.include_httponly) {
    result.status.AddExclusionReason(CookieInclusionStatus::kHttpOnly);
  }
  if (cookie.secure() && !IsSecureCookieUrl(source_url)) {
    result.status.AddExclusionReason(CookieInclusionStatus::kSecureOnly);
  }
  if (!cookie.IsDomainMatch(HostOf(source_url))) {
    result.status.AddExclusionReason(CookieInclusionStatus::kDomainMismatch);
  }
  if (!result.status.IsInclude()) return result;

  std::lock_guard<std::mutex> hold(lock_);
  LoadIfNeeded();
  const std::string site = SiteOfDomain(cookie.domain());
  const base::Time now = base::Time::Now();
  // Expired cookies go first, so that a dead one neither blocks this set as secure or HttpOnly nor
  // passes on its creation time.
  RemoveExpired(site, now);
  auto [begin, end] = cookies_.equal_range(site);
  CookieMap::iterator equivalent = end;
  // The scan goes on after the equivalent is found, because a later secure cookie can still refuse
  // the set. Nothing is replaced until the loop has ended.
  for (auto it = begin; it != end; ++it) {
    const CanonicalCookie& existing = it->second;
    // An insecure origin leaves secure cookies of its name alone, also ones of a wider domain or path.
    if (existing.secure() && !IsSecureCookieUrl(source_url) && existing.name() == cookie.name() &&
        (existing.IsDomainMatch(HostOf(source_url)) || cookie.IsDomainMatch(existing.domain())) &&
        (existing.IsOnPath(cookie.path()) || cookie.IsOnPath(existing.path()))) {
      result.status.AddExclusionReason(CookieInclusionStatus::kOverwriteSecure);
      return result;
    }
    if (existing.IsEquivalent(cookie)) equivalent = it;
  }
  if (equivalent != end) {
    if (equivalent->second.httponly() && !options.include_httponly) {
      result.status.AddExclusionReason(CookieInclusionStatus::kOverwriteHttpOnly);
      return result;
    }
    // The replacement keeps the first cookie's creation time, and with it its place in the order.
    cookie.set_creation_date(equivalent->second.creation_date());
    Remove(equivalent, cookie.IsExpired(now) ? CookieChangeCause::kExpiredOverwrite : CookieChangeCause::kOverwrite);
  } else {
    cookie.set_creation_date(UniqueCreationTime(cookie.creation_date().is_null() ? now : cookie.creation_date()));
  }
  // An expired cookie only deletes what it matched.
  if (cookie.IsExpired(now)) return result;
  if (cookie.last_access_date().is_null()) cookie.set_last_access_date(now);
  // Both calls come before the cookie is moved into the map. After a replacement the batch holds
  // the old cookie's removal first and the new cookie second, and that order matters.
  QueueWrite(cookie, /*remove=*/false);
  Notify(cookie, CookieChangeCause::kInserted);
  cookies_.emplace(site, std::move(cookie));
  EvictIfFull(site);
  return result;
}

CookieInclusionStatus CookieStore::SetCookieLine(const Url& url, std::string_view line, const CookieOptions& options) {
  CookieInclusionStatus status;
  std::unique_ptr<CanonicalCookie> cookie = CanonicalCookie::Create(url, line, base::Time::Now(), &status);
  if (!cookie) return status;
  return SetCanonicalCookie(std::move(*cookie), url, options).status;
}

uint32_t CookieStore::DeleteMatching(const CookiePredicate& predicate) {
  std::lock_guard<std::mutex> hold(lock_);
  LoadIfNeeded();
  uint32_t count = 0;
  for (auto it = cookies_.begin(); it != cookies_.end();) {
    auto next = std::next(it);
    // The predicate runs with lock_ held, so it must not call back into the store.
    if (predicate(it->second)) {
      Remove(it, CookieChangeCause::kExplicit);
      ++count;
    }
    it = next;
  }
  return count;
}

void CookieStore::Flush(base::OnceClosure done) {
  if (!database_) {
    // Posted even with nothing to write, so that `done` never runs inside the call.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(done));
    return;
  }
  // Commits without waiting for the delay. A delayed commit still outstanding then finds only what
  // was queued since.
  database_runner_->PostTaskAndReply(base::BindOnce(&CookieStore::CommitOnWorker, base::WrapRefCounted(this)),
                                     std::move(done));
}

}  // namespace net
