#pragma once

// A page's WebSocket handshake through the profile's web-request listeners: start (a block gives the page an
// abnormal closure and reports net::ERR_BLOCKED_BY_CLIENT), headers (the server sees the listener's headers),
// headers sent, then the connection; the server's answer (101, or a refusal such as 401) passes the response
// listener, and the handshake ends with "finish" net::ERR_WS_UPGRADE once connected, the connection going to the
// page, or with "failure" (a refused upgrade net::ERR_FAILED, a page that went net::ERR_ABORTED). Exactly one of
// the two is reported. It owns itself until then.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/web_socket_bridge.h"
#include "engine/content/common/web_socket_interfaces.h"
#include "engine/net/resource_request.h"
#include "src/browser/net/web_request_hooks.h"

namespace browser {

class WebSocketProxy : public content::WebSocketHandshakeObserver {
 public:
  static void Start(scoped_refptr<WebRequestHooksSlot> hooks, uint64_t web_request_id, int32_t render_process_id,
                    int32_t frame_routing_id, const net::Url& url, std::vector<std::string> protocols,
                    ipc::PendingReceiver<content::WebSocketHost> host,
                    ipc::PendingRemote<content::WebSocketPageClient> client);

  WebSocketProxy(const WebSocketProxy&) = delete;
  WebSocketProxy& operator=(const WebSocketProxy&) = delete;

  // content::WebSocketHandshakeObserver:
  void OnHandshakeResponse(scoped_refptr<net::HttpResponseHeaders> headers,
                           base::OnceCallback<void(int)> proceed) override;
  void OnHandshakeEnd(int net_error) override;

 private:
  WebSocketProxy(scoped_refptr<WebRequestHooksSlot> hooks, uint64_t web_request_id, int32_t render_process_id,
                 int32_t frame_routing_id, const net::Url& url, std::vector<std::string> protocols,
                 ipc::PendingReceiver<content::WebSocketHost> host,
                 ipc::PendingRemote<content::WebSocketPageClient> client);
  ~WebSocketProxy() override;

  void RunStartStage();
  void FinishStartStage(int32_t result);
  void FinishHeadersStage(std::set<std::string> removed_names, std::set<std::string> set_names, int32_t result);
  void FinishResponseStage(base::OnceCallback<void(int)> proceed, int32_t result);
  // Reports the end and deletes this.
  void End(int net_error);

  const scoped_refptr<WebRequestHooksSlot> hooks_;
  RequestDescriptor descriptor_;
  net::ResourceRequest request_;
  std::vector<std::string> protocols_;
  ipc::PendingReceiver<content::WebSocketHost> host_;
  ipc::PendingRemote<content::WebSocketPageClient> client_;
  net::Url redirect_url_;
  scoped_refptr<net::HttpResponseHeaders> override_headers_;
  base::WeakPtrFactory<WebSocketProxy> weak_factory_{this};
};

}  // namespace browser
