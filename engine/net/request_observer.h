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
// The factories of this network service load file URLs only and never ask their observer anything: there are
// no authentication challenges, certificate errors or client-certificate requests to pass on. The observer
// and its factory live in the same process, so the interface does not cross processes.

#include <utility>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/pending_receiver.h"

namespace net {

class RequestObserver {
 public:
  class Proxy;

  virtual ~RequestObserver() = default;

  // One more endpoint of the same observer.
  virtual void Clone(ipc::PendingReceiver<RequestObserver> receiver) = 0;
};

class RequestObserver::Proxy : public ipc::InterfaceProxy<RequestObserver> {
 public:
  using InterfaceProxy::InterfaceProxy;

  void Clone(ipc::PendingReceiver<RequestObserver> receiver) override {
    Post(&RequestObserver::Clone, std::move(receiver));
  }
};

}  // namespace net
