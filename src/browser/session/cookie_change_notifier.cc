#include "src/browser/session/cookie_change_notifier.h"

#include "engine/base/functional/bind.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/storage_partition.h"
#include "engine/ipc/pending_remote.h"

namespace browser {

CookieChangeNotifier::CookieChangeNotifier(content::BrowserContext* context) : context_(context) {}

CookieChangeNotifier::~CookieChangeNotifier() { receiver_.reset(); }

void CookieChangeNotifier::StartListening() {
  content::StoragePartition* partition = context_->GetDefaultStoragePartition();
  // No partition (it was shut down): unsubscribed for good.
  if (!partition) return;
  ipc::PendingRemote<net::CookieChangeListener> listener;
  receiver_.Bind(listener.InitWithNewPipeAndPassReceiver());
  // The receiver is the notifier's own and closes with it, so the handler cannot outlive it.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](CookieChangeNotifier* notifier) {
        notifier->receiver_.reset();
        notifier->StartListening();
      },
      base::Unretained(this)));
  partition->GetCookieManagerForBrowserProcess()->AddGlobalChangeListener(std::move(listener));
}

base::CallbackListSubscription CookieChangeNotifier::RegisterCallback(Callback callback) {
  // Nothing listens before the first subscriber, so a profile nobody asks about its cookies makes no network
  // context for them.
  if (!listening_) {
    listening_ = true;
    StartListening();
  }
  return callbacks_.Add(std::move(callback));
}

void CookieChangeNotifier::OnCookieChange(const net::CookieChangeInfo& change) { callbacks_.Notify(change); }

}  // namespace browser
