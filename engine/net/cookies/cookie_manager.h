#pragma once

// The cookie interfaces of a network context: the cookie manager through which the main process reads, sets and
// deletes a context's cookies, and the listener a subscriber gives it to hear of every change.
//
//   ipc::Remote<net::CookieManager> cookies;
//   network_context->GetCookieManager(cookies.BindNewPipeAndPassReceiver());
//   cookies->GetAllCookies(base::BindOnce(&Show));
//   cookies->AddGlobalChangeListener(std::move(listener_remote));
//
// Every answer comes once, on the caller's sequence, never inside the call. The interfaces stay in the main
// process with the network context, so they do not cross processes.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/cookies/canonical_cookie.h"
#include "engine/net/cookies/cookie_change.h"
#include "engine/net/url.h"

namespace net {

// Which cookies a deletion takes: those matching every field that is set.
struct CookieDeletionFilter {
  // The cookies a request for this URL would carry (HttpOnly ones and every SameSite context included).
  std::optional<Url> url;
  std::optional<std::string> cookie_name;
  // Cookies whose registrable domain is (not) one of these.
  std::optional<std::vector<std::string>> including_domains;
  std::optional<std::vector<std::string>> excluding_domains;
};

class CookieChangeListener {
 public:
  class Proxy;
  virtual ~CookieChangeListener() = default;
  virtual void OnCookieChange(const CookieChangeInfo& change) = 0;
};

class CookieChangeListener::Proxy : public ipc::InterfaceProxy<CookieChangeListener> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void OnCookieChange(const CookieChangeInfo& change) override { Post(&CookieChangeListener::OnCookieChange, change); }
};

class CookieManager {
 public:
  class Proxy;
  using CookieListCallback = base::OnceCallback<void(std::vector<CanonicalCookie>)>;
  using SetCookieCallback = base::OnceCallback<void(CookieAccessResult)>;
  using DeleteCookiesCallback = base::OnceCallback<void(uint32_t deleted)>;

  virtual ~CookieManager() = default;

  virtual void GetAllCookies(CookieListCallback callback) = 0;
  // The cookies a request for `url` with `options` would carry, in the order of its Cookie header.
  virtual void GetCookieList(const Url& url, const CookieOptions& options, CookieListCallback callback) = 0;
  virtual void SetCanonicalCookie(const CanonicalCookie& cookie, const Url& source_url, const CookieOptions& options,
                                  SetCookieCallback callback) = 0;
  virtual void DeleteCookies(const CookieDeletionFilter& filter, DeleteCookiesCallback callback) = 0;
  // Answers once what waited is on disk.
  virtual void FlushCookieStore(base::OnceClosure callback) = 0;
  // Every change of the context's cookies, whatever its URL or name, until the listener's pipe closes.
  virtual void AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener> listener) = 0;
};

class CookieManager::Proxy : public ipc::InterfaceProxy<CookieManager> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void GetAllCookies(CookieListCallback callback) override { Post(&CookieManager::GetAllCookies, std::move(callback)); }
  void GetCookieList(const Url& url, const CookieOptions& options, CookieListCallback callback) override {
    Post(&CookieManager::GetCookieList, url, options, std::move(callback));
  }
  void SetCanonicalCookie(const CanonicalCookie& cookie, const Url& source_url, const CookieOptions& options,
                          SetCookieCallback callback) override {
    Post(&CookieManager::SetCanonicalCookie, cookie, source_url, options, std::move(callback));
  }
  void DeleteCookies(const CookieDeletionFilter& filter, DeleteCookiesCallback callback) override {
    Post(&CookieManager::DeleteCookies, filter, std::move(callback));
  }
  void FlushCookieStore(base::OnceClosure callback) override {
    Post(&CookieManager::FlushCookieStore, std::move(callback));
  }
  void AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener> listener) override {
    Post(&CookieManager::AddGlobalChangeListener, std::move(listener));
  }
};

}  // namespace net
