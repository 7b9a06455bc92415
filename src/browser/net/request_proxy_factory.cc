/*
 * Sits between the holders of a URL-loader factory and the real target, and decides for each
 * request who serves it. CreateLoaderAndStart tries the scheme handlers, the archives and the
 * plain target in turn, and otherwise stores a ProxiedRequest in requests_ and starts it.
 * Receivers, target and stored requests together keep the object alive: the disconnect handlers
 * and DropRequest each end in MaybeDelete, which deletes it when the last of them is gone.
 */
#include "src/browser/net/request_proxy_factory.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_split.h"
#include "src/archive/archive_url_loader.h"
#include "src/browser/net/proxied_request.h"
#include "src/browser/protocol/custom_scheme_loader_factory.h"
#include "src/browser/protocol/scheme_handler_registry.h"

namespace browser {

namespace {

// The host equals the domain or is a subdomain of it.
bool HostIsInDomain(const std::string& host, const std::string& domain) {
  if (domain.empty() || host.size() < domain.size() || !host.ends_with(domain)) return false;
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

// static
void RequestProxyFactory::Create(scoped_refptr<WebRequestHooksSlot> hooks, const SchemeHandlerRegistry* registry,
                                 int32_t render_process_id, int32_t frame_routing_id, uint64_t* id_counter,
                                 int32_t factory_type, ipc::PendingReceiver<net::UrlLoaderFactory> receiver,
                                 ipc::PendingRemote<net::UrlLoaderFactory> target_factory) {
  // Owns itself.
  new RequestProxyFactory(std::move(hooks), registry, render_process_id, frame_routing_id, id_counter, factory_type,
                          std::move(receiver), std::move(target_factory));
}

RequestProxyFactory::RequestProxyFactory(scoped_refptr<WebRequestHooksSlot> hooks,
                                         const SchemeHandlerRegistry* registry, int32_t render_process_id,
                                         int32_t frame_routing_id, uint64_t* id_counter, int32_t factory_type,
                                         ipc::PendingReceiver<net::UrlLoaderFactory> receiver,
                                         ipc::PendingRemote<net::UrlLoaderFactory> target_factory)
    : hooks_(std::move(hooks)),
      registry_(registry),
      render_process_id_(render_process_id),
      frame_routing_id_(frame_routing_id),
      id_counter_(id_counter),
      factory_type_(factory_type) {
  // Both are dereferenced later without a test; registry_ may be null and is tested at its use.
  CHECK(hooks_ && id_counter_);
  receivers_.Add(this, std::move(receiver));
  receivers_.set_disconnect_handler(
      base::BindRepeating(&RequestProxyFactory::OnProxyReceiverGone, base::Unretained(this)));
  target_factory_.Bind(std::move(target_factory));
  target_factory_.set_disconnect_handler(
      base::BindOnce(&RequestProxyFactory::OnTargetFactoryGone, base::Unretained(this)));
  if (base::CommandLine::InitializedForCurrentProcess()) {
    // Read once per factory. Blank items are dropped, so "a.test, ,b.test" gives two domains.
    unthrottled_hosts_ =
        base::SplitString(base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kUnthrottledHostsSwitch), ",",
                          base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  }
}

RequestProxyFactory::~RequestProxyFactory() = default;

void RequestProxyFactory::CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id,
                                               uint32_t options, const net::ResourceRequest& original,
                                               ipc::PendingRemote<net::UrlLoaderClient> client,
                                               const net::TrafficAnnotation& traffic_annotation) {
  // The caller's request is const, so the priority and flag go into a copy, which the later
  // branches use.
  net::ResourceRequest request = original;
  for (const std::string& domain : unthrottled_hosts_) {
    if (!HostIsInDomain(request.url.host(), domain)) continue;
    request.priority = kUnthrottledPriority;
    request.load_flags |= kUnthrottledLoadFlag;
    break;
  }
  if (!(options & kBypassSchemeHandlersOption) && registry_) {
    if (const SchemeHandlerEntry* entry = registry_->FindOverride(request.url.scheme())) {
      // A redirect the handler answers comes back to this factory.
      ipc::PendingRemote<net::UrlLoaderFactory> self;
      // The clone adds a receiver to this factory, which therefore stays alive while the handler's
      // side holds the other end.
      Clone(self.InitWithNewPipeAndPassReceiver());
      // A copy, so that running the handler does not depend on the registry's entry staying in
      // place; its kind is bound into the callback as well.
      const SchemeHandlerEntry handler = *entry;
      handler.handler.Run(
          request, base::BindOnce(&CustomSchemeLoaderFactory::BeginResponse, std::move(loader), request_id, options,
                                  request, std::move(client), traffic_annotation, std::move(self), handler.kind));
      return;
    }
  }
  if (factory_type_ == kArchiveFilesFactoryType && request.url.SchemeIsFile()) {
    archive::ArchiveUrlLoader::CreateAndStart(request, std::move(loader), std::move(client),
                                              base::MakeRefCounted<net::HttpResponseHeaders>());
    return;
  }
  WebRequestHooks* listeners = hooks();
  // Asked for each request, so a listener added later sees the next loads of an existing factory.
  if (!listeners || !listeners->HasListeners()) {
    if (target_factory_.is_bound()) {
      target_factory_->CreateLoaderAndStart(std::move(loader), request_id, options, request, std::move(client),
                                            traffic_annotation);
    }
    return;
  }
  // Incremented before use: a counter at 0 gives id 1. The id is also the key in requests_.
  const uint64_t web_request_id = ++*id_counter_;
  auto proxied =
      std::make_unique<ProxiedRequest>(this, web_request_id, frame_routing_id_, request_id, options, std::move(request),
                                       traffic_annotation, std::move(loader), std::move(client));
  // The raw pointer is taken before the move, and the request is stored before it starts, so that
  // a DropRequest during Start finds it in the map.
  ProxiedRequest* started = proxied.get();
  requests_.emplace(web_request_id, std::move(proxied));
  started->Start();
}

void RequestProxyFactory::Clone(ipc::PendingReceiver<net::UrlLoaderFactory> receiver) {
  receivers_.Add(this, std::move(receiver));
}

void RequestProxyFactory::DropRequest(uint64_t web_request_id) {
  // The next call may delete the factory too, so the caller must not use it afterwards.
  requests_.erase(web_request_id);
  MaybeDelete();
}

void RequestProxyFactory::OnTargetFactoryGone() {
  target_factory_.reset();
  receivers_.Clear();
  MaybeDelete();
}

void RequestProxyFactory::OnProxyReceiverGone() {
  // While one receiver is left it can still send requests, so the target is released only with the
  // last. Requests in progress then get null from target_factory().
  if (receivers_.empty()) target_factory_.reset();
  MaybeDelete();
}

void RequestProxyFactory::MaybeDelete() {
  // Requests still in the map hold off the deletion after both ends have closed. Callers make this
  // their last statement, since no member may be touched after it.
  if (target_factory_.is_bound() || !receivers_.empty() || !requests_.empty()) return;
  delete this;
}

}  // namespace browser
