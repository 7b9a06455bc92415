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
// every other scheme completes with ERR_UNKNOWN_URL_SCHEME. Its HTTP(S) loads send and keep the context's cookies
// (cookies/cookie_store.h): in "<data path>/Cookies" for a context on disk, in memory otherwise, read and
// changed by the main process through its cookie manager (cookies/cookie_manager.h). A factory lives while a pipe to it
// does, beyond the context, and keeps its parameters (the request observer among them) until it goes. Its resolvers
// answer from the machine's resolver (host_resolver.h) on the worker pool, never on the calling thread, and go with the
// context.
//
// Used on one sequence, which needs a task runner; resolution also needs the worker pool.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/cookies/context_cookie_manager.h"
#include "engine/net/cookies/cookie_store.h"
#include "engine/net/host_cache.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/net_log/net_log.h"
#include "engine/net/net_log/net_log_exporter.h"
#include "engine/net/network_conditions.h"
#include "engine/net/proxy_config.h"
#include "engine/net/request_observer.h"
#include "engine/net/tls_settings.h"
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

// What the context's HTTP(S) loads send and go through, and what a profile's context is made with.
struct NetworkContextParams {
  // Sent when a request has no header of that name; nothing when empty.
  std::string user_agent;
  std::string accept_language;
  ProxyConfig proxy_config;
  // The profile's folder (empty in memory) and whether nothing of the context may reach the disk.
  base::FilePath data_path;
  bool in_memory = false;
  // The HTTP cache: whether there is one and its size limit in bytes (0: the service's own choice).
  bool http_cache_enabled = true;
  int32_t http_cache_limit = 0;
  // The settings the context starts with; later ones come through its TLS-settings client.
  std::optional<TlsSettings> tls_settings;
};

// A request to open connections ahead of use. Nothing here connects ahead: the requests are recorded.
struct PreconnectRecord {
  Url url;
  int32_t socket_count = 1;
};

// What a context was told, as its users read it back.
struct NetworkContextRecord {
  std::string user_agent;
  std::string accept_language;
  std::optional<TlsSettings> tls_settings;
  bool has_certificate_verifier_client = false;
  bool http_cache_enabled = true;
  int32_t http_cache_limit = 0;
  // The conditions its loads go through now, all owners' rules together.
  NetworkConditions throttling;
  std::vector<PreconnectRecord> preconnects;
};

class NetworkContext : public HostResolverService, public TlsSettingsClient {
 public:
  class Settings;

  NetworkContext();
  // Changed TLS settings arrive through `tls_settings_client` when it is valid.
  explicit NetworkContext(NetworkContextParams params,
                          ipc::PendingReceiver<TlsSettingsClient> tls_settings_client = {});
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

  // For the loads that start from now on; an empty text sends no header.
  void SetUserAgent(std::string user_agent);
  void SetAcceptLanguage(std::string accept_language);

  // Who has the final word on the server certificates of this context's connections, replacing the one
  // before; an unbound remote leaves none.
  void SetCertVerifierClient(ipc::PendingRemote<CertVerifierClient> client);
  // The service's verification of `certificate` for `hostname` as a handshake makes it, then the client's
  // answer when there is a client: `callback` gets the code the connection goes on with, always once, never
  // inside the call.
  void VerifyServerCertificate(scoped_refptr<X509Certificate> certificate, std::string hostname,
                               base::OnceCallback<void(int error)> callback);

  NetworkContextRecord GetRecord() const;

  // The context's log: its factories' loads write there while an exporter listens.
  const scoped_refptr<NetLog>& net_log() const { return net_log_; }
  void CreateNetLogExporter(ipc::PendingReceiver<NetLogExporter> receiver);
  // The bytes of the HTTP cache's entries (0 without a cache), and its emptying; answered on the calling
  // sequence, never inside the call.
  void ComputeHttpCacheSize(base::OnceCallback<void(int64_t bytes)> done);
  void ClearHttpCache(base::OnceClosure done);
  // Forgets every resolution, and every accepted credential, of the context; `done` runs after, on the calling
  // sequence, never inside the call.
  void ClearHostCache(base::OnceClosure done);
  void ClearHttpAuthCache(base::OnceClosure done);
  // The owner's simulated conditions for the loads that start from now on (network_conditions.h).
  void SetNetworkConditions(const base::UnguessableToken& owner, const NetworkConditions& conditions);
  void Preconnect(PreconnectRecord request);

  // The context's cookies, for the main process.
  void GetCookieManager(ipc::PendingReceiver<CookieManager> receiver);
  // What a restart of the network service does to the cookie pipes: every manager and listener pipe closes.
  void CloseCookiePipes();

  // HostResolverService:
  void ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                   ipc::PendingRemote<ResolveHostClient> client) override;

  // TlsSettingsClient:
  void OnTlsSettingsUpdated(const TlsSettings& settings) override;

 private:
  const scoped_refptr<Settings> settings_;
  const scoped_refptr<NetLog> net_log_ = base::MakeRefCounted<NetLog>();
  std::unique_ptr<ContextCookieManager> cookie_manager_;
  ipc::ReceiverSet<HostResolverService> resolvers_;
  ipc::Receiver<TlsSettingsClient> tls_settings_receiver_{this};
  ipc::Remote<CertVerifierClient> cert_verifier_client_;
  std::vector<PreconnectRecord> preconnects_;
  base::WeakPtrFactory<NetworkContext> weak_factory_{this};
};

}  // namespace net
