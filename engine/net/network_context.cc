/*
 * Holds the network state that a group of loads shares and makes the factories that start them.
 * That state (parameters, cookies, caches, throttling) sits in a reference-counted Settings
 * object, which each factory holds too, so loads keep working when the context is gone. Setters
 * change the parameters under a lock, and a factory copies them for each HTTP load, so a change
 * reaches later loads through existing factories. Certificate checks and HTTP cache work go to the
 * thread pool and reply afterwards.
 */
#include "engine/net/network_context.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/host_lookup_request.h"
#include "engine/net/http_auth.h"
#include "engine/net/http_cache/http_cache.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/http_url_loader.h"
#include "engine/net/net_errors.h"
#include "engine/net/net_log/net_log_load.h"
#include "engine/net/self_owned_url_loader_factory.h"

namespace net {

namespace {
// The cookie database and the cache's folder in a context's folder.
constexpr char kCookieFileName[] = "Cookies";
constexpr char kCacheFolderName[] = "Cache";
}  // namespace

// What the context's factories read for each load; they may outlive the context, and the loads run on the
// network thread.
class NetworkContext::Settings : public base::RefCountedThreadSafe<Settings> {
 public:
  // The stores are built from params_, which must be declared ahead of them for that reason. The
  // folder, the cache switch and the cache limit are read only here, so changing them in params_
  // later would not move or resize a store.
  explicit Settings(NetworkContextParams params)
      : params_(std::move(params)),
        cookie_store_(
            base::MakeRefCounted<CookieStore>(OnDisk() ? params_.data_path.Append(kCookieFileName) : base::FilePath())),
        http_cache_(params_.http_cache_enabled
                        ? base::MakeRefCounted<HttpCache>(
                              OnDisk() ? params_.data_path.Append(kCacheFolderName) : base::FilePath(),
                              params_.http_cache_limit)
                        : nullptr) {}

  // Returns a copy, so callers can read it, or move strings out of it, after the lock is released.
  NetworkContextParams Get() const {
    std::lock_guard<std::mutex> hold(lock_);
    return params_;
  }
  // Changes the parameters under the lock.
  template <typename Change>
  void Update(Change change) {
    // `change` runs with the lock held and must not call Get or Update, because the mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(lock_);
    change(params_);
  }
  // These accessors take no lock: the pointers are const and set during construction.
  const scoped_refptr<HttpAuthCache>& auth_cache() const { return auth_cache_; }
  const scoped_refptr<CookieStore>& cookie_store() const { return cookie_store_; }
  // Null when the context has no cache.
  const scoped_refptr<HttpCache>& http_cache() const { return http_cache_; }
  const scoped_refptr<HostCache>& host_cache() const { return host_cache_; }
  const scoped_refptr<NetworkThrottling>& throttling() const { return throttling_; }

 private:
  friend class base::RefCountedThreadSafe<Settings>;
  ~Settings() = default;

  mutable std::mutex lock_;
  NetworkContextParams params_;
  const scoped_refptr<HttpAuthCache> auth_cache_ = base::MakeRefCounted<HttpAuthCache>();
  // Reads params_ without the lock, which is fine for its callers, the constructor's initializers,
  // as nothing else can reach the object yet. Both conditions count: a context with a folder but
  // marked in_memory still gets empty paths for its stores.
  bool OnDisk() const { return !params_.in_memory && !params_.data_path.empty(); }

  const scoped_refptr<CookieStore> cookie_store_;
  const scoped_refptr<HttpCache> http_cache_;
  const scoped_refptr<HostCache> host_cache_ = base::MakeRefCounted<HostCache>();
  const scoped_refptr<NetworkThrottling> throttling_ = base::MakeRefCounted<NetworkThrottling>();
};

namespace {

// Starts each load according to its URL's scheme: files, HTTP and HTTPS each get a loader, and
// other schemes fail at once. It shares the context's Settings and log instead of pointing back at
// the context, which may be destroyed first.
class ContextUrlLoaderFactory : public SelfOwnedUrlLoaderFactory {
 public:
  ContextUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver, UrlLoaderFactoryParams params,
                          scoped_refptr<NetworkContext::Settings> settings, scoped_refptr<NetLog> net_log)
      : SelfOwnedUrlLoaderFactory(std::move(receiver)), settings_(std::move(settings)), net_log_(std::move(net_log)) {
    // The observer's pipe stays open while the factory lives, as its owner expects; each load gets a clone.
    if (params.request_observer.is_valid()) request_observer_.Bind(std::move(params.request_observer));
  }

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t, uint32_t options,
                            const ResourceRequest& request, ipc::PendingRemote<UrlLoaderClient> client,
                            const TrafficAnnotation&) override {
    if (request.url.SchemeIs("file")) {
      // A file answers as a successful response does, with its type among the headers.
      CreateFileUrlLoader(request, std::move(loader), std::move(client), base::MakeRefCounted<HttpResponseHeaders>());
      return;
    }
    if (request.url.SchemeIs("http") || request.url.SchemeIs("https")) {
      // One snapshot serves the whole load: a user agent or proxy set after this point applies to
      // the next load, not to this one. The caches and the throttling are passed as shared objects
      // instead, so their changes stay visible to the running load.
      NetworkContextParams context = settings_->Get();
      HttpLoadParams params{.user_agent = std::move(context.user_agent),
                            .accept_language = std::move(context.accept_language),
                            .proxy_config = std::move(context.proxy_config),
                            .auth_cache = settings_->auth_cache(),
                            .request_observer = {},
                            .load_options = options,
                            .cookie_store = settings_->cookie_store(),
                            .host_cache = settings_->host_cache(),
                            .throttling = settings_->throttling(),
                            .http_cache = settings_->http_cache()};
      if (request_observer_.is_bound()) {
        // The load gets its own pipe to the observer, and the factory keeps the original for the
        // loads that follow.
        request_observer_->Clone(params.request_observer.InitWithNewPipeAndPassReceiver());
      }
      // Only HTTP and HTTPS loads pass through the net log; file loads and unknown schemes are
      // answered without an entry.
      CreateHttpUrlLoader(request, std::move(loader), LogLoad(net_log_, request, std::move(client)), std::move(params));
      return;
    }
    // The client still has to hear an end, so its pipe is bound here just to report the error. No
    // loader is made, and `loader` is dropped on return.
    ipc::Remote<UrlLoaderClient> remote(std::move(client));
    remote->OnComplete(UrlLoaderCompletionStatus(ERR_UNKNOWN_URL_SCHEME));
  }

 private:
  ~ContextUrlLoaderFactory() override = default;

  const scoped_refptr<NetworkContext::Settings> settings_;
  const scoped_refptr<NetLog> net_log_;
  ipc::Remote<RequestObserver> request_observer_;
};

// The answer to one verification, given once: the client's code, or a failure when the call never reached the
// client (its end of the pipe went).
class ClientAnswer {
 public:
  explicit ClientAnswer(base::OnceCallback<void(int)> callback) : callback_(std::move(callback)) {}
  ClientAnswer(const ClientAnswer&) = delete;
  ClientAnswer& operator=(const ClientAnswer&) = delete;
  ~ClientAnswer() {
    // Reached with a callback still set only when Run was never called, for example when the reply
    // holding this object is destroyed unrun. The caller waiting for the verification thus gets an
    // answer either way.
    if (callback_) std::move(callback_).Run(ERR_FAILED);
  }

  // May be called once. The destructor relies on this having used up the callback, or it would
  // answer again.
  void Run(int error) { std::move(callback_).Run(error); }

 private:
  base::OnceCallback<void(int)> callback_;
};

// Carries the error and its details together, since the worker task can return only one value to
// its reply.
struct ServiceVerdict {
  int error = OK;
  CertVerifyResult result;
};

void AnswerClient(ipc::PendingRemote<ResolveHostClient> client, uint16_t port, int error,
                  std::vector<IPEndPoint> addresses) {
  ipc::Remote<ResolveHostClient> remote(std::move(client));
  if (error != OK) {
    remote->OnComplete(error, ResolveErrorInfo{error}, std::nullopt);
    return;
  }
  // The port is the caller's and no part of the lookup: the cache is keyed by host alone, so
  // addresses first resolved for port 80 can answer a request for port 443 once the port is
  // replaced here.
  for (IPEndPoint& address : addresses) address = IPEndPoint(address.address(), port);
  remote->OnComplete(OK, ResolveErrorInfo{OK}, std::move(addresses));
}

}  // namespace

NetworkContext::NetworkContext() : NetworkContext(NetworkContextParams()) {}

NetworkContext::NetworkContext(NetworkContextParams params, ipc::PendingReceiver<TlsSettingsClient> tls_settings_client)
    : settings_(base::MakeRefCounted<Settings>(std::move(params))),
      cookie_manager_(std::make_unique<ContextCookieManager>(settings_->cookie_store())) {
  // The receiver is optional; without one the TLS settings stay as the parameters gave them unless
  // OnTlsSettingsUpdated is called directly.
  if (tls_settings_client.is_valid()) tls_settings_receiver_.Bind(std::move(tls_settings_client));
}

NetworkContext::~NetworkContext() {
  // The manager goes before the commit, so nothing can change the cookies through it after they
  // are written.
  cookie_manager_.reset();
  // Loads still running may hold the store beyond the context: what the context's end leaves is written now.
  settings_->cookie_store()->CommitNow();
}

void NetworkContext::GetCookieManager(ipc::PendingReceiver<CookieManager> receiver) {
  cookie_manager_->Bind(std::move(receiver));
}

void NetworkContext::CloseCookiePipes() { cookie_manager_->CloseAllPipes(); }

void NetworkContext::ClearHostCache(base::OnceClosure done) {
  settings_->host_cache()->Clear();
  // The cache is already clear here. `done` is posted rather than run, so the caller never gets it
  // back inside its own call; the other methods that take a callback keep to this as well.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(done));
}

void NetworkContext::ComputeHttpCacheSize(base::OnceCallback<void(int64_t)> done) {
  scoped_refptr<HttpCache> cache = settings_->http_cache();
  if (!cache) {
    // Without a cache the size is 0, still delivered through a posted task so that both paths
    // answer asynchronously.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(std::move(done), int64_t{0}));
    return;
  }
  // The task holds its own reference to the cache, so the context may be destroyed while a worker
  // is still measuring. The reply carries the size back to the calling sequence.
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()}, base::BindOnce([](scoped_refptr<HttpCache> cache) { return cache->ComputeSize(); }, cache),
      std::move(done));
}

void NetworkContext::ClearHttpCache(base::OnceClosure done) {
  scoped_refptr<HttpCache> cache = settings_->http_cache();
  if (!cache) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(done));
    return;
  }
  // As with the size, the bound reference keeps the cache alive, and `done` runs only after the
  // worker has finished clearing.
  base::ThreadPool::PostTaskAndReply({base::MayBlock()},
                                     base::BindOnce([](scoped_refptr<HttpCache> cache) { cache->Clear(); }, cache),
                                     std::move(done));
}

void NetworkContext::ClearHttpAuthCache(base::OnceClosure done) {
  settings_->auth_cache()->Clear();
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(done));
}

void NetworkContext::SetNetworkConditions(const base::UnguessableToken& owner, const NetworkConditions& conditions) {
  // Goes to the shared throttling object rather than the parameters, so factories made earlier see
  // the new conditions too.
  settings_->throttling()->Set(owner, conditions);
}

// The request is only stored, in order of arrival and with duplicates kept, and GetRecord reports
// the list.
void NetworkContext::Preconnect(PreconnectRecord request) { preconnects_.push_back(std::move(request)); }

void NetworkContext::CreateUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver,
                                            UrlLoaderFactoryParams params) {
  // Stops the process when a trusted factory is asked for with process id 0. An untrusted factory
  // may leave the id at 0.
  CHECK(!params.is_trusted || params.process_id != 0) << "a trusted URL-loader factory is made only for a known child";
  new ContextUrlLoaderFactory(std::move(receiver), std::move(params), settings_, net_log_);  // owns itself
}

void NetworkContext::SetProxyConfig(ProxyConfig config) {
  // The change runs before Update returns, so capturing `config` by reference and moving from it
  // is valid. The same holds for the setters below.
  settings_->Update([&](NetworkContextParams& params) { params.proxy_config = std::move(config); });
}

void NetworkContext::SetUserAgent(std::string user_agent) {
  settings_->Update([&](NetworkContextParams& params) { params.user_agent = std::move(user_agent); });
}

void NetworkContext::SetAcceptLanguage(std::string accept_language) {
  settings_->Update([&](NetworkContextParams& params) { params.accept_language = std::move(accept_language); });
}

void NetworkContext::OnTlsSettingsUpdated(const TlsSettings& settings) {
  settings_->Update([&](NetworkContextParams& params) { params.tls_settings = settings; });
}

void NetworkContext::SetCertVerifierClient(ipc::PendingRemote<CertVerifierClient> client) {
  // The old client is unbound first, so the remote is free to bind again. Passing an invalid pipe
  // thereby removes the client, and later verifications end with the service's own verdict.
  cert_verifier_client_.reset();
  if (client.is_valid()) cert_verifier_client_.Bind(std::move(client));
}

void NetworkContext::VerifyServerCertificate(scoped_refptr<X509Certificate> certificate, std::string hostname,
                                             base::OnceCallback<void(int error)> callback) {
  // The trust stores are read on the worker pool; the client is asked from here, once the service has its
  // verdict. A context gone meanwhile answers with the service's verdict.
  base::ThreadPool::PostTaskAndReplyWithResult(
      {base::MayBlock()},
      base::BindOnce(
          [](scoped_refptr<X509Certificate> certificate, std::string hostname) {
            ServiceVerdict verdict;
            verdict.error = VerifyCertificate(*certificate, hostname, &verdict.result);
            return verdict;
          },
          certificate, hostname),
      base::BindOnce(
          [](base::WeakPtr<NetworkContext> context, scoped_refptr<X509Certificate> certificate, std::string hostname,
             base::OnceCallback<void(int)> callback, ServiceVerdict verdict) {
            // The weak pointer is tested before the client because the context may have gone while
            // the worker ran. The client is looked up now, not when the check began, so one set in
            // between is asked as well.
            if (!context || !context->cert_verifier_client_.is_bound()) {
              std::move(callback).Run(verdict.error);
              return;
            }
            // The callback travels inside a ClientAnswer owned by the reply. If the client's pipe
            // breaks and the reply is destroyed, the ClientAnswer's destructor reports ERR_FAILED.
            // The client's code replaces the service's, whether that was OK or an error.
            context->cert_verifier_client_->Verify(verdict.error, verdict.result, certificate, hostname,
                                                   base::BindOnce([](std::unique_ptr<ClientAnswer> answer, int error,
                                                                     const CertVerifyResult&) { answer->Run(error); },
                                                                  std::make_unique<ClientAnswer>(std::move(callback))));
          },
          weak_factory_.GetWeakPtr(), certificate, std::move(hostname), std::move(callback)));
}

void NetworkContext::CreateNetLogExporter(ipc::PendingReceiver<NetLogExporter> receiver) {
  // The namespace is needed: inside this method the bare name finds the member, not the free
  // function.
  net::CreateNetLogExporter(net_log_, std::move(receiver));
}

NetworkContextRecord NetworkContext::GetRecord() const {
  // Strings are moved out of a private copy, so the live parameters stay intact. Throttling is
  // read separately and shows the merged rules of all owners.
  NetworkContextParams params = settings_->Get();
  return {.user_agent = std::move(params.user_agent),
          .accept_language = std::move(params.accept_language),
          .tls_settings = std::move(params.tls_settings),
          .has_certificate_verifier_client = cert_verifier_client_.is_bound(),
          .http_cache_enabled = params.http_cache_enabled,
          .http_cache_limit = params.http_cache_limit,
          .throttling = settings_->throttling()->Effective(),
          .preconnects = preconnects_};
}

ProxyConfig NetworkContext::GetProxyConfig() const { return settings_->Get().proxy_config; }

void NetworkContext::LookUpProxyForUrl(const Url& url, base::OnceCallback<void(std::string)> callback) {
  std::vector<ProxyServer> list;
  std::string answer;
  // When no proxy list can be resolved the answer stays empty, and the callback runs all the same,
  // so the caller is not left waiting.
  if (ResolveProxyList(GetProxyConfig(), url, &list) == OK) answer = ToPacString(list);
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(std::move(callback), std::move(answer)));
}

void NetworkContext::CreateHostResolver(ipc::PendingReceiver<HostResolverService> receiver) {
  resolvers_.Add(this, std::move(receiver));
}

void NetworkContext::ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                                 ipc::PendingRemote<ResolveHostClient> client) {
  // The cache holds the answers of plain lookups, as loads make them: one asking for a query type goes around.
  const scoped_refptr<HostCache> cache =
      parameters.dns_query_type == DnsQueryType::kUnspecified ? settings_->host_cache() : nullptr;
  // kDisallowed skips only this read. `cache` is still passed to the lookup below, so a fresh
  // answer replaces what others will find.
  if (cache && parameters.cache_usage != ResolveHostParameters::CacheUsage::kDisallowed) {
    const bool allow_stale = parameters.cache_usage == ResolveHostParameters::CacheUsage::kStaleAllowed;
    if (auto cached = cache->Lookup(host, base::TimeTicks::Now(), allow_stale)) {
      // A hit is posted too, giving the client the same asynchronous answer as a real lookup.
      base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
          base::BindOnce(&AnswerClient, std::move(client), port, OK, std::move(*cached)));
      return;
    }
  }
  // The lookup keeps itself alive until it has answered, whatever becomes of the resolver's pipe.
  auto remember = [](scoped_refptr<HostCache> cache, std::string host, ipc::PendingRemote<ResolveHostClient> client,
                     uint16_t port, int error, std::vector<IPEndPoint> addresses) {
    // Only successes are stored, so a failed name is looked up again next time. This must come
    // before the next line, which moves the addresses away.
    if (error == OK && cache) cache->Set(host, addresses, base::TimeTicks::Now());
    AnswerClient(std::move(client), port, error, std::move(addresses));
  };
  // `host` is passed by copy both to the request and to the callback, which needs it later as the
  // cache key. A query-type lookup binds a null cache and so leaves no entry.
  auto lookup = base::MakeRefCounted<HostLookupRequest>(host, std::make_unique<ResolveHostParameters>(parameters),
                                                        base::BindOnce(remember, cache, host, std::move(client), port));
  lookup->RunOnThisMachine();
}

}  // namespace net
