/*
 * Serves resources held in memory through the URL loader interface. The public functions build a
 * table of hosts, paths and bytes and hand it to a factory that owns itself, while the caller gets
 * only the remote end. Each request is answered within one call: either an error status, or a
 * response head with its body in a pipe, followed by completion. Because the table is copied out
 * of the registry, a factory needs neither the registry nor the context afterwards.
 */
#include "engine/content/browser/entry_url_loader_factory.h"

#include <map>
#include <memory>
#include <span>
#include <utility>

#include "engine/content/browser/entry_registry.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/url_constants.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/self_owned_receiver.h"
#include "engine/net/net_errors.h"
#include "engine/net/self_owned_url_loader_factory.h"

namespace content {
namespace {

// host -> path -> (MIME type, bytes).
using ServedResources = std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>>;

// Answers at once; lives until the requester lets go of it.
class ServedLoader : public net::UrlLoader {
 public:
  // These do nothing because the whole answer is sent while the request is being started, which
  // leaves nothing to redirect, reprioritise or pause.
  void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {}
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}
};

class ServingFactory : public net::SelfOwnedUrlLoaderFactory {
 public:
  ServingFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver, std::string scheme, ServedResources served,
                 std::set<std::string> allowed_hosts)
      : SelfOwnedUrlLoaderFactory(std::move(receiver)),
        scheme_(std::move(scheme)),
        served_(std::move(served)),
        allowed_hosts_(std::move(allowed_hosts)) {}

  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t, uint32_t,
                            const net::ResourceRequest& request,
                            ipc::PendingRemote<net::UrlLoaderClient> pending_client,
                            const net::TrafficAnnotation&) override {
    ipc::Remote<net::UrlLoaderClient> client(std::move(pending_client));
    // The loader is bound before any check, so the requester's end is connected on the error paths
    // too.
    ipc::MakeSelfOwnedReceiver<net::UrlLoader>(std::make_unique<ServedLoader>(), std::move(loader));
    const net::Url& url = request.url;
    // An empty host set means no restriction on hosts, which is what the entry factories pass.
    // With the set {"a"}, a request for host "b" ends in ERR_ACCESS_DENIED before any resource is
    // looked for.
    if (url.scheme() != scheme_ || (!allowed_hosts_.empty() && !allowed_hosts_.count(url.host()))) {
      client->OnComplete(net::UrlLoaderCompletionStatus(net::ERR_ACCESS_DENIED));
      return;
    }
    auto host = served_.find(url.host());
    // The path is tested here as well as the host because at() below would throw for a missing
    // one.
    if (host == served_.end() || !host->second.count(url.path())) {
      client->OnComplete(net::UrlLoaderCompletionStatus(net::ERR_FILE_NOT_FOUND));
      return;
    }
    const auto& [mime_type, bytes] = host->second.at(url.path());
    ipc::DataPipeProducerHandle producer;
    ipc::DataPipeConsumerHandle consumer;
    ipc::CreateDataPipe(nullptr, producer, consumer);
    size_t written = 0;
    producer.WriteData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       &written);
    // Closing the producer lets the reader tell that the body has ended rather than paused.
    producer.reset();
    net::UrlResponseHead head;
    head.mime_type = mime_type;
    client->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);
    net::UrlLoaderCompletionStatus status;
    status.decoded_body_length = static_cast<int64_t>(written);
    client->OnComplete(status);
  }

 private:
  const std::string scheme_;
  const ServedResources served_;
  const std::set<std::string> allowed_hosts_;
};

ipc::PendingRemote<net::UrlLoaderFactory> MakeFactory(std::string scheme, ServedResources served,
                                                      std::set<std::string> allowed_hosts) {
  ipc::PendingRemote<net::UrlLoaderFactory> remote;
  // The bare new has no owner here, since the factory manages its own lifetime through the
  // receiver it is given. Making the pipe also fills in remote, so this must come before the
  // return.
  new ServingFactory(remote.InitWithNewPipeAndPassReceiver(), std::move(scheme), std::move(served),
                     std::move(allowed_hosts));
  return remote;
}

ipc::PendingRemote<net::UrlLoaderFactory> MakeEntryFactory(BrowserContext* context) {
  ServedResources served;
  // A context without a registry still gets a working factory: its table is empty, so an
  // entry-scheme URL completes with ERR_FILE_NOT_FOUND.
  if (EntryRegistry* registry = EntryRegistry::Get(context)) {
    for (const Entry* entry : registry->entries()) served[entry->id] = entry->resources;
  }
  return MakeFactory(kExtensionScheme, std::move(served), {});
}

}  // namespace

ipc::PendingRemote<net::UrlLoaderFactory> CreateEntryNavigationUrlLoaderFactory(BrowserContext* context) {
  return MakeEntryFactory(context);
}

ipc::PendingRemote<net::UrlLoaderFactory> CreateEntryWorkerUrlLoaderFactory(BrowserContext* context) {
  return MakeEntryFactory(context);
}

ipc::PendingRemote<net::UrlLoaderFactory> CreateEntrySubresourceUrlLoaderFactory(int process_id, int routing_id) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id, routing_id);
  WebContents* page = WebContents::FromRenderFrameHost(frame);
  if (!page) return {};
  return MakeEntryFactory(page->GetBrowserContext());
}

ipc::PendingRemote<net::UrlLoaderFactory> CreateWebUiUrlLoaderFactory(RenderFrameHost*, const std::string& scheme,
                                                                      std::set<std::string> allowed_hosts) {
  // The web-UI pages of this engine carry no resources of their own yet.
  return MakeFactory(scheme, {}, std::move(allowed_hosts));
}

}  // namespace content
