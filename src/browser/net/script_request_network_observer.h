#pragma once

// The request observer of a utility child whose scripts' network questions the main process answers: its
// object (api::UtilityProcess) makes one, puts a remote of it into the parameters of the child's URL-loader
// factory, and tells it the child's process id once the launch is reported.
//
//   auto observer = std::make_unique<browser::ScriptRequestNetworkObserver>();
//   params.request_observer = observer->BindNewRemote();
//   ...
//   observer->set_process_id(process.Pid());
//
// Every endpoint, the ones it hands out and the clones the network service makes of them, is bound to this
// one object; destroying it closes them all. The network service's authentication questions go to the app's
// `authenticate` event (LoginPrompt, with no page and process id 0), each through a relay of its own that
// carries the answer back and goes when the child's load closes the answer port.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/request_observer.h"

namespace browser {

class ScriptRequestNetworkObserver : public net::RequestObserver {
 public:
  ScriptRequestNetworkObserver();
  ScriptRequestNetworkObserver(const ScriptRequestNetworkObserver&) = delete;
  ScriptRequestNetworkObserver& operator=(const ScriptRequestNetworkObserver&) = delete;
  ~ScriptRequestNetworkObserver() override;

  // A new pipe whose receiving end joins the observer's endpoints.
  ipc::PendingRemote<net::RequestObserver> BindNewRemote();

  // The child whose requests these are; 0 until its launch is reported.
  int32_t process_id() const { return process_id_; }
  void set_process_id(int32_t process_id) { process_id_ = process_id; }

  // How many endpoints are bound to the observer now.
  size_t endpoint_count() const { return receivers_.size(); }

  base::WeakPtr<ScriptRequestNetworkObserver> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // net::RequestObserver:
  void Clone(ipc::PendingReceiver<net::RequestObserver> receiver) override;
  void OnAuthRequired(const net::Url& url, bool first_auth_attempt, const net::AuthChallengeInfo& info,
                      scoped_refptr<net::HttpResponseHeaders> headers,
                      ipc::PendingRemote<net::AuthChallengeResponder> responder) override;

 private:
  ipc::ReceiverSet<net::RequestObserver> receivers_;
  int32_t process_id_ = 0;
  base::WeakPtrFactory<ScriptRequestNetworkObserver> weak_factory_{this};
};

}  // namespace browser
