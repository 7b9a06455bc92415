#pragma once

// A profile's one subscription to every cookie change of its storage partition, made with its first subscriber,
// fanned out to any number of subscribers in the order they registered. It keeps itself subscribed: when its listener
// pipe closes (the network service restarted), it subscribes again at once, and the subscribers hear the next change
// without doing anything.
//
//   base::CallbackListSubscription subscription = notifier->RegisterCallback(
//       base::BindRepeating(&CookieJar::RelayChange, base::Unretained(this)));
//
// A subscriber that drops its subscription while it is being notified is not called again; the others still
// get the change. Made and owned by its profile (SessionContext). Main thread only.

#include "engine/base/functional/callback.h"
#include "engine/base/functional/callback_list.h"
#include "engine/ipc/receiver.h"
#include "engine/net/cookies/cookie_manager.h"

namespace content {
class BrowserContext;
}

namespace browser {

class CookieChangeNotifier : public net::CookieChangeListener {
 public:
  using Callback = base::RepeatingCallback<void(const net::CookieChangeInfo&)>;

  explicit CookieChangeNotifier(content::BrowserContext* context);
  CookieChangeNotifier(const CookieChangeNotifier&) = delete;
  CookieChangeNotifier& operator=(const CookieChangeNotifier&) = delete;
  ~CookieChangeNotifier() override;

  // The subscription removes the callback when it goes; after the notifier has gone it does nothing.
  base::CallbackListSubscription RegisterCallback(Callback callback);

  // net::CookieChangeListener:
  void OnCookieChange(const net::CookieChangeInfo& change) override;

 private:
  void StartListening();

  content::BrowserContext* const context_;
  base::RepeatingCallbackList<void(const net::CookieChangeInfo&)> callbacks_;
  bool listening_ = false;
  ipc::Receiver<net::CookieChangeListener> receiver_{this};
};

}  // namespace browser
