#pragma once

// The renderer's end of a page WebSocket whose connection the main process holds (web_socket_interfaces.h):
// the page's sends and close go over the host pipe, and what the main process tells comes to the page's client.
// A main process that goes closes the socket as an abnormal closure.

#include <memory>
#include <string>
#include <vector>

#include "engine/content/common/renderer_interfaces.h"
#include "engine/content/common/web_socket_interfaces.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/url.h"
#include "engine/renderer/web/web_socket_channel.h"

namespace content {

class PageWebSocketChannel : public web::WebSocketChannel, public WebSocketPageClient {
 public:
  // Asks `host` for the connection of the frame `routing_id`; `client` must outlive the channel.
  PageWebSocketChannel(RendererHost* host, int32_t routing_id, const net::Url& url,
                       const std::vector<std::string>& protocols, web::WebSocketChannelClient* client);
  PageWebSocketChannel(const PageWebSocketChannel&) = delete;
  PageWebSocketChannel& operator=(const PageWebSocketChannel&) = delete;
  ~PageWebSocketChannel() override;

  // web::WebSocketChannel:
  void Send(bool binary, std::vector<uint8_t> payload) override;
  void Close(int code, const std::string& reason) override;

  // WebSocketPageClient:
  void DidConnect(std::string protocol, std::string extensions) override;
  void DidReceiveMessage(bool binary, std::vector<uint8_t> payload) override;
  void DidSend(uint64_t bytes) override;
  void DidClose(bool was_clean, int32_t code, std::string reason) override;

 private:
  void OnHostGone();

  web::WebSocketChannelClient* const client_;
  ipc::Remote<WebSocketHost> host_;
  ipc::Receiver<WebSocketPageClient> receiver_{this};
  bool closed_ = false;
};

}  // namespace content
