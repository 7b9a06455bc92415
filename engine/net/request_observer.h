#pragma once

// Whom the network service asks about the requests of a URL-loader factory while they run: the factory's
// parameters carry a remote of it (network_context.h), and the factory holds that remote for as long as it
// lives. Each request the service starts may get an endpoint of its own through Clone, so an observer serves
// any number of receivers.
//
//   ipc::ReceiverSet<net::RequestObserver> observers_;            // in the observer
//   ipc::PendingRemote<net::RequestObserver> remote;
//   observers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
//   context.CreateUrlLoaderFactory(std::move(receiver), {.process_id = pid, .request_observer = std::move(remote)});
//
// The service asks about authentication challenges of HTTP(S) loads (OnAuthRequired); an observer that does not
// answer them lets each challenge arrive as the response. The observer and its factory live in the same
// process, so the interface does not cross processes.

#include <utility>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/auth_challenge_responder.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/url.h"

namespace net {

class RequestObserver {
 public:
  class Proxy;

  virtual ~RequestObserver() = default;

  // One more endpoint of the same observer.
  virtual void Clone(ipc::PendingReceiver<RequestObserver> receiver) = 0;

  // A 401 or 407 of `url` with a challenge the service can answer; `first_auth_attempt` is false once
  // credentials for it were refused. The responder is answered once; dropping it answers none.
  virtual void OnAuthRequired(const Url& url, bool first_auth_attempt, const AuthChallengeInfo& info,
                              scoped_refptr<HttpResponseHeaders> headers,
                              ipc::PendingRemote<AuthChallengeResponder> responder) {}
};

class RequestObserver::Proxy : public ipc::InterfaceProxy<RequestObserver> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void Clone(ipc::PendingReceiver<RequestObserver> receiver) override {
    Post(&RequestObserver::Clone, std::move(receiver));
  }
  void OnAuthRequired(const Url& url, bool first_auth_attempt, const AuthChallengeInfo& info,
                      scoped_refptr<HttpResponseHeaders> headers,
                      ipc::PendingRemote<AuthChallengeResponder> responder) override {
    Post(&RequestObserver::OnAuthRequired, url, first_auth_attempt, info, std::move(headers), std::move(responder));
  }
};

}  // namespace net
