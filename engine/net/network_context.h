#pragma once

// A network context of the network service: it makes URL-loader factories and host resolvers for whoever
// asks, their pipes possibly leading to other processes. The main process keeps one for the process as a
// whole (the system network context), through which its utility children load and resolve.
//
//   net::NetworkContext context;
//   context.CreateUrlLoaderFactory(std::move(factory_receiver), {.process_id = child_pid, .is_trusted = true});
//   context.CreateHostResolver(std::move(resolver_receiver));
//
// Its factories load "file" URLs from the disk (file_url_loader.h) and "http" and "https" from servers
// (http_url_loader.h) with the context's user agent, language, proxies and cache of accepted credentials;
// every other scheme completes with ERR_UNKNOWN_URL_SCHEME. A factory lives while a pipe to it does, beyond
// the context, and keeps its parameters (the request observer among them) until it goes. Its resolvers answer
// from the machine's resolver (host_resolver.h) on the worker pool, never on the calling thread, and go with
// the context.
//
// Used on one sequence, which needs a task runner; resolution also needs the worker pool.

#include <cstdint>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/proxy_config.h"
#include "engine/net/request_observer.h"
#include "engine/net/url_loader_factory.h"

namespace net {

struct UrlLoaderFactoryParams {
  // The child process whose requests the factory makes (its process id); 0 for the main process itself.
  int32_t process_id = 0;
  // The requester may name the request's initiator and isolation itself.
  bool is_trusted = false;
  // Whether responses a cross-origin request may not read are withheld. Kept with the factory: this network
  // service has no such blocking.
  bool opaque_response_blocking = true;
  // Whom the factory's requests ask (request_observer.h); none leaves the questions unanswered. Held by the
  // factory for as long as it lives.
  ipc::PendingRemote<RequestObserver> request_observer{};
};

// What the context's HTTP(S) loads send and go through.
struct NetworkContextParams {
  // Sent when a request has no header of that name; nothing when empty.
  std::string user_agent;
  std::string accept_language;
  ProxyConfig proxy_config;
};

class NetworkContext : public HostResolverService {
 public:
  class Settings;

  NetworkContext();
  explicit NetworkContext(NetworkContextParams params);
  NetworkContext(const NetworkContext&) = delete;
  NetworkContext& operator=(const NetworkContext&) = delete;
  ~NetworkContext() override;

  // A trusted factory is made only for a known child: a trusted one for process 0 stops the process.
  void CreateUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver, UrlLoaderFactoryParams params);
  void CreateHostResolver(ipc::PendingReceiver<HostResolverService> receiver);

  // For the loads that start from now on, through every factory of the context.
  void SetProxyConfig(ProxyConfig config);
  ProxyConfig GetProxyConfig() const;
  // The PAC-style text of the proxies a request for `url` goes through ("DIRECT", "PROXY host:port"), "" when
  // the configuration gives none (a PAC script). Answers on the calling sequence, never inside the call.
  void LookUpProxyForUrl(const Url& url, base::OnceCallback<void(std::string)> callback);

  // HostResolverService:
  void ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                   ipc::PendingRemote<ResolveHostClient> client) override;

 private:
  const scoped_refptr<Settings> settings_;
  ipc::ReceiverSet<HostResolverService> resolvers_;
};

}  // namespace net
