#pragma once

// A network context of the network service: it makes URL-loader factories and host resolvers for whoever
// asks, their pipes possibly leading to other processes. The main process keeps one for the process as a
// whole (the system network context), through which its utility children load and resolve.
//
//   net::NetworkContext context;
//   context.CreateUrlLoaderFactory(std::move(factory_receiver), {.process_id = child_pid, .is_trusted = true});
//   context.CreateHostResolver(std::move(resolver_receiver));
//
// Its factories load "file" URLs from the disk (file_url_loader.h); every other scheme completes with
// ERR_UNKNOWN_URL_SCHEME. A factory lives while a pipe to it does, beyond the context, and keeps its
// parameters (the request observer among them) until it goes. Its resolvers answer
// from the machine's resolver (host_resolver.h) on the worker pool, never on the calling thread, and go with
// the context.
//
// Used on one sequence, which needs a task runner; resolution also needs the worker pool.

#include <cstdint>
#include <string>

#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/request_observer.h"
#include "engine/net/url_loader_factory.h"

namespace net {

struct UrlLoaderFactoryParams {
  // The child process whose requests the factory makes (its process id); 0 for the main process itself.
  int32_t process_id = 0;
  // The requester may name the request's initiator and isolation itself.
  bool is_trusted = false;
  // Whether responses a cross-origin request may not read are withheld. Kept with the factory: this network
  // service has no such blocking, as it loads file URLs only.
  bool opaque_response_blocking = true;
  // Whom the factory's requests ask (request_observer.h); none leaves the questions unanswered. Held by the
  // factory for as long as it lives.
  ipc::PendingRemote<RequestObserver> request_observer{};
};

class NetworkContext : public HostResolverService {
 public:
  NetworkContext();
  NetworkContext(const NetworkContext&) = delete;
  NetworkContext& operator=(const NetworkContext&) = delete;
  ~NetworkContext() override;

  // A trusted factory is made only for a known child: a trusted one for process 0 stops the process.
  void CreateUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver, UrlLoaderFactoryParams params);
  void CreateHostResolver(ipc::PendingReceiver<HostResolverService> receiver);

  // HostResolverService:
  void ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                   ipc::PendingRemote<ResolveHostClient> client) override;

 private:
  ipc::ReceiverSet<HostResolverService> resolvers_;
};

}  // namespace net
