#pragma once

// The URL-loader factory that the browser client puts in front of every factory the engine makes for a
// profile's pages, workers and navigations (and the profile's own), so that the profile's web-request listeners
// see the loads. For each request, in this order:
//   1. a host of the `unthrottled-hosts` switch (comma-separated domains: the domain and its subdomains) gets
//      priority 5 and load flag 0x400 (kUnthrottledLoadFlag);
//   2. unless the options carry kBypassSchemeHandlersOption, a scheme the profile's script handlers override is
//      answered by its handler (CustomSchemeLoaderFactory::BeginResponse), before and without any listener;
//   3. a file URL on a factory of kArchiveFilesFactoryType is served from the archives, without listeners;
//   4. while the profile has no listeners the request goes to the target factory unchanged otherwise (no id);
//   5. else a ProxiedRequest carries it, with an id from the process-wide counter, through the listeners.
// The factory owns itself: it goes once its receivers and its target are gone and no request of it is left.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/net/url_loader_factory.h"
#include "src/browser/net/web_request_hooks.h"

namespace browser {

class SchemeHandlerRegistry;

inline constexpr char kUnthrottledHostsSwitch[] = "unthrottled-hosts";
inline constexpr int32_t kUnthrottledPriority = 5;
inline constexpr int32_t kUnthrottledLoadFlag = 0x400;
// A load option of requests that script handlers must not answer (the net module's skipSchemeHandlers).
inline constexpr uint32_t kBypassSchemeHandlersOption = 0x40000000;
// The engine's factory type that serves a frame's files from the archives. The engine here makes none yet.
inline constexpr int32_t kArchiveFilesFactoryType = 5;

class RequestProxyFactory : public net::UrlLoaderFactory {
 public:
  class ProxiedRequest;

  // `registry` (may be null: nothing is overridden) lives as long as the profile, which outlives its pages'
  // factories; `id_counter` as long as the process.
  static void Create(scoped_refptr<WebRequestHooksSlot> hooks, const SchemeHandlerRegistry* registry,
                     int32_t render_process_id, int32_t frame_routing_id, uint64_t* id_counter, int32_t factory_type,
                     ipc::PendingReceiver<net::UrlLoaderFactory> receiver,
                     ipc::PendingRemote<net::UrlLoaderFactory> target_factory);

  RequestProxyFactory(const RequestProxyFactory&) = delete;
  RequestProxyFactory& operator=(const RequestProxyFactory&) = delete;

  // net::UrlLoaderFactory:
  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id, uint32_t options,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient> client,
                            const net::TrafficAnnotation& traffic_annotation) override;
  void Clone(ipc::PendingReceiver<net::UrlLoaderFactory> receiver) override;

  // For the requests.
  WebRequestHooks* hooks() const { return hooks_->hooks(); }
  int32_t render_process_id() const { return render_process_id_; }
  net::UrlLoaderFactory* target_factory() const { return target_factory_.is_bound() ? target_factory_.get() : nullptr; }
  // The request has ended; it is destroyed inside this call.
  void DropRequest(uint64_t web_request_id);

 private:
  RequestProxyFactory(scoped_refptr<WebRequestHooksSlot> hooks, const SchemeHandlerRegistry* registry,
                      int32_t render_process_id, int32_t frame_routing_id, uint64_t* id_counter, int32_t factory_type,
                      ipc::PendingReceiver<net::UrlLoaderFactory> receiver,
                      ipc::PendingRemote<net::UrlLoaderFactory> target_factory);
  ~RequestProxyFactory() override;

  void OnTargetFactoryGone();
  void OnProxyReceiverGone();
  void MaybeDelete();

  const scoped_refptr<WebRequestHooksSlot> hooks_;
  const SchemeHandlerRegistry* const registry_;
  const int32_t render_process_id_;
  const int32_t frame_routing_id_;
  uint64_t* const id_counter_;
  const int32_t factory_type_;
  ipc::ReceiverSet<net::UrlLoaderFactory> receivers_;
  ipc::Remote<net::UrlLoaderFactory> target_factory_;
  std::map<uint64_t, std::unique_ptr<ProxiedRequest>> requests_;
  std::vector<std::string> unthrottled_hosts_;
};

}  // namespace browser
