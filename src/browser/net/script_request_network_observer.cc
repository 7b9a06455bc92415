#include "src/browser/net/script_request_network_observer.h"

#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/remote.h"
#include "src/browser/net/login_prompt.h"

namespace browser {
namespace {

// Carries one of the child's challenges to the app's `authenticate` and the answer back; owns itself until it
// has answered or the child's load closed the answer port.
class AuthResponderRelay {
 public:
  static void Start(const net::Url& url, bool first_auth_attempt, const net::AuthChallengeInfo& info,
                    scoped_refptr<net::HttpResponseHeaders> headers,
                    ipc::PendingRemote<net::AuthChallengeResponder> responder) {
    auto* relay = new AuthResponderRelay(std::move(responder));
    // Every relayed challenge reports process 0: the child's loads are the main process's own to the scripts.
    relay->prompt_ = std::make_unique<LoginPrompt>(
        info, /*web_contents=*/nullptr, /*is_main_frame=*/false, /*process_id=*/0, url, std::move(headers),
        first_auth_attempt, base::BindOnce(&AuthResponderRelay::OnAnswer, relay->weak_factory_.GetWeakPtr()));
  }

 private:
  explicit AuthResponderRelay(ipc::PendingRemote<net::AuthChallengeResponder> responder) {
    responder_.Bind(std::move(responder));
    responder_.set_disconnect_handler(base::BindOnce(&AuthResponderRelay::OnChannelClosed, weak_factory_.GetWeakPtr()));
  }

  void OnAnswer(std::optional<net::AuthCredentials> credentials) {
    responder_->OnAuthCredentials(std::move(credentials));
    // The prompt is running this answer: the relay goes from a task of its own.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce([](std::unique_ptr<AuthResponderRelay>) {}, std::unique_ptr<AuthResponderRelay>(this)));
    weak_factory_.InvalidateWeakPtrs();
  }

  void OnChannelClosed() { delete this; }

  ipc::Remote<net::AuthChallengeResponder> responder_;
  std::unique_ptr<LoginPrompt> prompt_;
  base::WeakPtrFactory<AuthResponderRelay> weak_factory_{this};
};

}  // namespace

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

void ScriptRequestNetworkObserver::OnAuthRequired(const net::Url& url, bool first_auth_attempt,
                                                  const net::AuthChallengeInfo& info,
                                                  scoped_refptr<net::HttpResponseHeaders> headers,
                                                  ipc::PendingRemote<net::AuthChallengeResponder> responder) {
  AuthResponderRelay::Start(url, first_auth_attempt, info, std::move(headers), std::move(responder));
}

}  // namespace browser
