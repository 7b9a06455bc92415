/*
 * Answers cookie-manager calls from one shared store: reads, sets and deletes run their callback
 * before the call returns, while a flush hands its callback on to the store. Changes travel the
 * other way, from the store through OnStoreChange to each listener in the list. Adding a listener
 * to an empty list hooks this object to the store, and the destructor unhooks it. Listeners leave
 * one at a time when their pipe disconnects, or together in CloseAllPipes. Deletion runs a filter
 * test over the store's cookies, and that test is a free function usable without a manager.
 */
#include "engine/net/cookies/context_cookie_manager.h"

#include <algorithm>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/net/site_for_cookies.h"

namespace net {

ContextCookieManager::ContextCookieManager(scoped_refptr<CookieStore> store) : store_(std::move(store)) {}

// The store is reference-counted and may live on after this object, so its change callback is
// emptied here.
ContextCookieManager::~ContextCookieManager() { store_->SetChangeCallback({}); }

void ContextCookieManager::Bind(ipc::PendingReceiver<CookieManager> receiver) {
  receivers_.Add(this, std::move(receiver));
}

// The store's change callback stays set; with no listeners left, OnStoreChange simply loops over
// nothing.
void ContextCookieManager::CloseAllPipes() {
  receivers_.Clear();
  listeners_.clear();
}

void ContextCookieManager::GetAllCookies(CookieListCallback callback) {
  std::move(callback).Run(store_->GetAllCookies());
}

void ContextCookieManager::GetCookieList(const Url& url, const CookieOptions& options, CookieListCallback callback) {
  std::move(callback).Run(store_->GetCookieList(url, options));
}

void ContextCookieManager::SetCanonicalCookie(const CanonicalCookie& cookie, const Url& source_url,
                                              const CookieOptions& options, SetCookieCallback callback) {
  std::move(callback).Run(store_->SetCanonicalCookie(cookie, source_url, options));
}

void ContextCookieManager::DeleteCookies(const CookieDeletionFilter& filter, DeleteCookiesCallback callback) {
  // The predicate holds the filter by reference, so it must not be kept beyond this call.
  std::move(callback).Run(store_->DeleteMatching(
      [&](const CanonicalCookie& cookie) { return CookieDeletionFilterMatches(filter, cookie); }));
}

void ContextCookieManager::FlushCookieStore(base::OnceClosure callback) { store_->Flush(std::move(callback)); }

void ContextCookieManager::AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener> listener) {
  // The store tells its changes from the first listener on, on this sequence.
  if (listeners_.empty()) {
    // This runs again whenever the list has emptied, putting an equal callback in place of the old
    // one.
    store_->SetChangeCallback(base::BindRepeating(&ContextCookieManager::OnStoreChange, weak_factory_.GetWeakPtr()));
  }
  auto remote = std::make_unique<ipc::Remote<CookieChangeListener>>(std::move(listener));
  // The raw pointer serves as the listener's identity in RemoveListener. It stays the same when
  // the vector grows, because each Remote sits in its own heap allocation.
  remote->set_disconnect_handler(
      base::BindOnce(&ContextCookieManager::RemoveListener, weak_factory_.GetWeakPtr(), remote.get()));
  listeners_.push_back(std::move(remote));
}

void ContextCookieManager::OnStoreChange(const CookieChangeInfo& change) {
  for (const auto& listener : listeners_) (*listener)->OnCookieChange(change);
}

void ContextCookieManager::RemoveListener(ipc::Remote<CookieChangeListener>* listener) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.get() == listener; });
}

// The conditions that are set must all hold, so a filter with none set matches every cookie.
bool CookieDeletionFilterMatches(const CookieDeletionFilter& filter, const CanonicalCookie& cookie) {
  if (filter.cookie_name && cookie.name() != *filter.cookie_name) return false;
  if (filter.url) {
    const CookieOptions options{.include_httponly = true, .same_site = true, .update_access_time = false};
    if (!cookie.IncludeForRequestUrl(*filter.url, options).IsInclude()) return false;
  }
  if (filter.including_domains || filter.excluding_domains) {
    const std::string& domain = cookie.domain();
    const std::string site = RegistrableDomainOf(domain.starts_with('.') ? domain.substr(1) : domain);
    auto listed = [&](const std::vector<std::string>& domains) {
      return std::find(domains.begin(), domains.end(), site) != domains.end();
    };
    // A list that is present but empty still counts: an empty including list matches no cookie, an
    // empty excluding list rules out none.
    if (filter.including_domains && !listed(*filter.including_domains)) return false;
    if (filter.excluding_domains && listed(*filter.excluding_domains)) return false;
  }
  return true;
}

}  // namespace net
