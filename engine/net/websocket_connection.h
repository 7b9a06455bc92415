#pragma once

// One client WebSocket connection (RFC 6455) of the network service, on Boost.Beast: a TCP socket to the
// host's first address (resolved by net::HostResolver, so no query leaves the machine), the opening handshake
// with the request headers given, then messages both ways (Beast masks the client's frames, joins fragments and
// answers pings) and the closing handshake. Only ws: URLs; a wss: URL fails with net::ERR_NOT_IMPLEMENTED.
//
// The socket work runs on a thread of the connection's own; the delegate hears everything on the sequence that
// started the connection, never after the connection is destroyed:
//   OnHandshakeResponse  the server's answer to the upgrade request, whatever its status (101, 401, ...)
//   OnConnected          after a 101 that accepted the upgrade
//   OnMessage            each whole message
//   OnClosed             once, when the connection ends after it was connected: clean with the peer's code and
//                        reason after the closing handshake, else not clean with 1006
//   OnFailed             once, instead of OnConnected, when no connection came about (the handshake's response,
//                        if any, was reported first)
//
//   auto connection = net::WebSocketConnection::Start(net::Url("ws://127.0.0.1:8080/chat"), headers, {}, this);
//   connection->Send(/*binary=*/false, "hello");
//   connection->Close(1000, "done");

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/url.h"

namespace net {

class WebSocketConnection {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnHandshakeResponse(scoped_refptr<HttpResponseHeaders> headers) = 0;
    virtual void OnConnected(const std::string& selected_protocol) = 0;
    virtual void OnMessage(bool binary, std::string data) = 0;
    virtual void OnClosed(bool was_clean, uint16_t code, const std::string& reason) = 0;
    virtual void OnFailed(int net_error) = 0;
  };

  // On a sequence with a task runner; `delegate` must outlive the connection.
  static std::unique_ptr<WebSocketConnection> Start(const Url& url, HttpRequestHeaders headers,
                                                    std::vector<std::string> protocols, Delegate* delegate);

  virtual ~WebSocketConnection() = default;

  // Queued until the connection is open; dropped after it closed.
  virtual void Send(bool binary, std::string data) = 0;
  // Starts the closing handshake (or ends a connection still opening).
  virtual void Close(uint16_t code, const std::string& reason) = 0;
};

}  // namespace net
