#pragma once

// The network context's end of its cookie-manager pipes (cookie_manager.h) over the context's cookie store, and
// the fan-out of the store's changes to every listener. A restart of the network service closes every pipe it
// holds (CloseAllPipes): managers and listeners alike hear the disconnection and may ask again.
//
//   net::ContextCookieManager manager(store);
//   manager.Bind(std::move(receiver));
//
// Main thread (the context's sequence) only; the store's changes arrive there.

#include <memory>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/cookies/cookie_manager.h"
#include "engine/net/cookies/cookie_store.h"

namespace net {

class ContextCookieManager : public CookieManager {
 public:
  explicit ContextCookieManager(scoped_refptr<CookieStore> store);
  ContextCookieManager(const ContextCookieManager&) = delete;
  ContextCookieManager& operator=(const ContextCookieManager&) = delete;
  ~ContextCookieManager() override;

  void Bind(ipc::PendingReceiver<CookieManager> receiver);
  void CloseAllPipes();

  // CookieManager:
  void GetAllCookies(CookieListCallback callback) override;
  void GetCookieList(const Url& url, const CookieOptions& options, CookieListCallback callback) override;
  void SetCanonicalCookie(const CanonicalCookie& cookie, const Url& source_url, const CookieOptions& options,
                          SetCookieCallback callback) override;
  void DeleteCookies(const CookieDeletionFilter& filter, DeleteCookiesCallback callback) override;
  void FlushCookieStore(base::OnceClosure callback) override;
  void AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener> listener) override;

 private:
  void OnStoreChange(const CookieChangeInfo& change);
  void RemoveListener(ipc::Remote<CookieChangeListener>* listener);

  const scoped_refptr<CookieStore> store_;
  ipc::ReceiverSet<CookieManager> receivers_;
  std::vector<std::unique_ptr<ipc::Remote<CookieChangeListener>>> listeners_;
  base::WeakPtrFactory<ContextCookieManager> weak_factory_{this};
};

// Whether `filter` takes `cookie`.
bool CookieDeletionFilterMatches(const CookieDeletionFilter& filter, const CanonicalCookie& cookie);

}  // namespace net
