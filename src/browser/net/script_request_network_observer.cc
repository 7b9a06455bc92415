#include "src/browser/net/script_request_network_observer.h"

#include <utility>

#include "engine/base/task/main_thread.h"

namespace net {

ScriptRequestNetworkObserver::ScriptRequestNetworkObserver() { DCHECK_ON_MAIN_THREAD(); }

ScriptRequestNetworkObserver::~ScriptRequestNetworkObserver() { DCHECK_ON_MAIN_THREAD(); }

ipc::PendingRemote<RequestObserver> ScriptRequestNetworkObserver::BindNewRemote() {
  ipc::PendingRemote<RequestObserver> remote;
  receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

void ScriptRequestNetworkObserver::Clone(ipc::PendingReceiver<RequestObserver> receiver) {
  receivers_.Add(this, std::move(receiver));
}

}  // namespace net
