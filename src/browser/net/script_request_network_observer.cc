#include "src/browser/net/script_request_network_observer.h"

#include <utility>

#include "engine/base/task/main_thread.h"

namespace browser {

ScriptRequestNetworkObserver::ScriptRequestNetworkObserver() { DCHECK_ON_MAIN_THREAD(); }

ScriptRequestNetworkObserver::~ScriptRequestNetworkObserver() { DCHECK_ON_MAIN_THREAD(); }

ipc::PendingRemote<net::RequestObserver> ScriptRequestNetworkObserver::BindNewRemote() {
  ipc::PendingRemote<net::RequestObserver> remote;
  receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

void ScriptRequestNetworkObserver::Clone(ipc::PendingReceiver<net::RequestObserver> receiver) {
  receivers_.Add(this, std::move(receiver));
}

}  // namespace browser
