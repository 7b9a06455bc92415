#include "engine/net/network_context.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url_loader.h"
#include "engine/net/host_lookup_request.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/net_errors.h"
#include "engine/net/self_owned_url_loader_factory.h"

namespace net {
namespace {

class ContextUrlLoaderFactory : public SelfOwnedUrlLoaderFactory {
 public:
  ContextUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver, UrlLoaderFactoryParams params)
      : SelfOwnedUrlLoaderFactory(std::move(receiver)), params_(std::move(params)) {}

  void CreateLoaderAndStart(ipc::PendingReceiver<UrlLoader> loader, int32_t, uint32_t, const ResourceRequest& request,
                            ipc::PendingRemote<UrlLoaderClient> client, const TrafficAnnotation&) override {
    if (request.url.SchemeIs("file")) {
      // A file answers as a successful response does, with its type among the headers.
      CreateFileUrlLoader(request, std::move(loader), std::move(client), base::MakeRefCounted<HttpResponseHeaders>());
      return;
    }
    ipc::Remote<UrlLoaderClient> remote(std::move(client));
    remote->OnComplete(UrlLoaderCompletionStatus(ERR_UNKNOWN_URL_SCHEME));
  }

 private:
  ~ContextUrlLoaderFactory() override = default;

  // Nothing here reads them yet: file loads need no trust, no blocking and ask no observer. The request
  // observer's pipe stays open while the factory lives, as its owner expects.
  const UrlLoaderFactoryParams params_;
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

NetworkContext::NetworkContext() = default;

NetworkContext::~NetworkContext() = default;

void NetworkContext::CreateUrlLoaderFactory(ipc::PendingReceiver<UrlLoaderFactory> receiver,
                                            UrlLoaderFactoryParams params) {
  CHECK(!params.is_trusted || params.process_id != 0) << "a trusted URL-loader factory is made only for a known child";
  new ContextUrlLoaderFactory(std::move(receiver), std::move(params));  // owns itself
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
