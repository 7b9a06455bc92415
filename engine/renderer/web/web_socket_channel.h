#pragma once

// The connection under a page's WebSocket: the network service opens it (through the frame's client) and the
// page's object talks through it. Each end tells the other what happens in order; after DidClose nothing more
// comes.

#include <cstdint>
#include <string>
#include <vector>

namespace web {

class WebSocketChannelClient {
 public:
  virtual ~WebSocketChannelClient() = default;
  // The handshake succeeded with the server's choice of subprotocol and extensions.
  virtual void DidConnect(const std::string& protocol, const std::string& extensions) = 0;
  virtual void DidReceiveMessage(bool binary, std::vector<uint8_t> payload) = 0;
  // `bytes` of what Send was given left the buffer.
  virtual void DidSend(uint64_t bytes) = 0;
  // The connection ended; `was_clean` when both sides closed it.
  virtual void DidClose(bool was_clean, int code, const std::string& reason) = 0;
};

class WebSocketChannel {
 public:
  virtual ~WebSocketChannel() = default;
  virtual void Send(bool binary, std::vector<uint8_t> payload) = 0;
  // Starts the closing handshake; 1005 sends no code.
  virtual void Close(int code, const std::string& reason) = 0;
};

}  // namespace web
