#pragma once

// Joins a page's WebSocket (its renderer's ends) to a connection of the network service: the page's sends and
// close go to the connection, the connection's news to the page. It owns itself and goes when the connection has
// ended and been told, or when the page closes its pipe.
//
// An observer (the embedder's web-request proxy) may hear the handshake: OnHandshakeResponse holds the
// connection until `proceed` runs (net::OK goes on; an error fails the handshake), and OnHandshakeEnd tells once
// how it ended (net::ERR_WS_UPGRADE connected, else the failure). A page whose handshake failed hears
// DidClose(false, 1006, "").
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/common/web_socket_interfaces.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/url.h"

namespace content {

class WebSocketHandshakeObserver {
 public:
  virtual ~WebSocketHandshakeObserver() = default;
  virtual void OnHandshakeResponse(scoped_refptr<net::HttpResponseHeaders> headers,
                                   base::OnceCallback<void(int)> proceed) = 0;
  virtual void OnHandshakeEnd(int net_error) = 0;
};

class WebSocketBridge {
 public:
  static void Start(const net::Url& url, net::HttpRequestHeaders headers, std::vector<std::string> protocols,
                    ipc::PendingReceiver<WebSocketHost> host, ipc::PendingRemote<WebSocketPageClient> client,
                    base::WeakPtr<WebSocketHandshakeObserver> observer);
  // Tells the page its connection failed, and closes its ends.
  static void Refuse(ipc::PendingReceiver<WebSocketHost> host, ipc::PendingRemote<WebSocketPageClient> client);
};

}  // namespace content
