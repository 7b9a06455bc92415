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
#include "engine/ipc/remote.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/host_lookup_request.h"
#include "engine/net/http_auth.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/http_url_loader.h"
#include "engine/net/net_errors.h"
#include "engine/net/self_owned_url_loader_factory.h"

namespace net {

// What the context's factories read for each load; they may outlive the context, and the loads run on the
// network thread.
class NetworkContext::Settings : public base::RefCountedThreadSafe<Settings> {
 public:
  explicit Settings(NetworkContextParams params) : params_(std::move(params)) {}

  NetworkContextParams Get() const {
    std::lock_guard<std::mutex> hold(lock_);
    return params_;
  }
  void SetProxyConfig(ProxyConfig config) {
    std::lock_guard<std::mutex> hold(lock_);
    params_.proxy_config = std::move(config);
  }
  const scoped_refptr<HttpAuthCache>& auth_cache() const { return auth_cache_; }

 private:
  friend class base::RefCountedThreadSafe<Settings>;
  ~Settings() = default;

  mutable std::mutex lock_;
  NetworkContextParams params_;
  const scoped_refptr<HttpAuthCache> auth_cache_ = base::MakeRefCounted<HttpAuthCache>();
};

namespace {

class ContextUrlLoaderFactory : public SelfOwnedUrlLoaderFactory {
 public:
  ContextUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver, UrlLoaderFactoryParams params,
                          scoped_refptr<NetworkContext::Settings> settings)
      : SelfOwnedUrlLoaderFactory(std::move(receiver)), settings_(std::move(settings)) {
    // The observer's pipe stays open while the factory lives, as its owner expects; each load gets a clone.
    if (params.request_observer.is_valid()) request_observer_.Bind(std::move(params.request_observer));
  }

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t, uint32_t, const ResourceRequest& request,
                            ipc::PendingRemote<UrlLoaderClient> client, const TrafficAnnotation&) override {
    if (request.url.SchemeIs("file")) {
      // A file answers as a successful response does, with its type among the headers.
      CreateFileUrlLoader(request, std::move(loader), std::move(client), base::MakeRefCounted<HttpResponseHeaders>());
      return;
    }
    if (request.url.SchemeIs("http") || request.url.SchemeIs("https")) {
      NetworkContextParams context = settings_->Get();
      HttpLoadParams params{.user_agent = std::move(context.user_agent),
                            .accept_language = std::move(context.accept_language),
                            .proxy_config = std::move(context.proxy_config),
                            .auth_cache = settings_->auth_cache(),
                            .request_observer = {}};
      if (request_observer_.is_bound()) {
        request_observer_->Clone(params.request_observer.InitWithNewPipeAndPassReceiver());
      }
      CreateHttpUrlLoader(request, std::move(loader), std::move(client), std::move(params));
      return;
    }
    ipc::Remote<UrlLoaderClient> remote(std::move(client));
    remote->OnComplete(UrlLoaderCompletionStatus(ERR_UNKNOWN_URL_SCHEME));
  }

 private:
  ~ContextUrlLoaderFactory() override = default;

  const scoped_refptr<NetworkContext::Settings> settings_;
  ipc::Remote<RequestObserver> request_observer_;
};

void AnswerClient(ipc::PendingRemote<ResolveHostClient> client, uint16_t port, int error,
                  std::vector<IPEndPoint> addresses) {
  ipc::Remote<ResolveHostClient> remote(std::move(client));
  if (error != OK) {
    remote->OnComplete(error, ResolveErrorInfo{error}, std::nullopt);
    return;
  }
  for (IPEndPoint& address : addresses) address = IPEndPoint(address.address(), port);
  remote->OnComplete(OK, ResolveErrorInfo{OK}, std::move(addresses));
}

}  // namespace

NetworkContext::NetworkContext() : NetworkContext(NetworkContextParams()) {}

NetworkContext::NetworkContext(NetworkContextParams params)
    : settings_(base::MakeRefCounted<Settings>(std::move(params))) {}

NetworkContext::~NetworkContext() = default;

void NetworkContext::CreateUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver,
                                            UrlLoaderFactoryParams params) {
  CHECK(!params.is_trusted || params.process_id != 0) << "a trusted URL-loader factory is made only for a known child";
  new ContextUrlLoaderFactory(std::move(receiver), std::move(params), settings_);  // owns itself
}

void NetworkContext::SetProxyConfig(ProxyConfig config) { settings_->SetProxyConfig(std::move(config)); }

ProxyConfig NetworkContext::GetProxyConfig() const { return settings_->Get().proxy_config; }

void NetworkContext::LookUpProxyForUrl(const Url& url, base::OnceCallback<void(std::string)> callback) {
  std::vector<ProxyServer> list;
  std::string answer;
  if (ResolveProxyList(GetProxyConfig(), url, &list) == OK) answer = ToPacString(list);
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(std::move(callback), std::move(answer)));
}

void NetworkContext::CreateHostResolver(ipc::PendingReceiver<HostResolverService> receiver) {
  resolvers_.Add(this, std::move(receiver));
}

void NetworkContext::ResolveHost(std::string host, uint16_t port, ResolveHostParameters parameters,
                                 ipc::PendingRemote<ResolveHostClient> client) {
  // The lookup keeps itself alive until it has answered, whatever becomes of the resolver's pipe.
  auto lookup =
      base::MakeRefCounted<HostLookupRequest>(std::move(host), std::make_unique<ResolveHostParameters>(parameters),
                                              base::BindOnce(&AnswerClient, std::move(client), port));
  lookup->RunOnThisMachine();
}

}  // namespace net
