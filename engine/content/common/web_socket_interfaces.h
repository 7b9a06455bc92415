/*
 * Declares the two directions of a WebSocket's message traffic as a pair of abstract interfaces,
 * each with a proxy that turns a virtual call into a posted message. No method takes a reply
 * callback, so whatever the page learns about its sends or its close request arrives as a separate
 * call on the client interface.
 */
#pragma once

// One page WebSocket between its renderer and the main process, which holds the connection: the renderer sends
// through WebSocketHost and hears through WebSocketPageClient, in order; after DidClose nothing more comes.
// Closing the host's pipe ends the connection.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace content {

// The methods are pure virtual, so a new one needs an override in Proxy, which otherwise stays
// abstract, as well as its entry in Methods.
class WebSocketHost {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.content.WebSocketHost";
  virtual ~WebSocketHost() = default;

  virtual void Send(bool binary, std::vector<uint8_t> payload) = 0;
  // Starts the closing handshake; 1005 sends no code.
  virtual void Close(int32_t code, std::string reason) = 0;

  using Methods = ipc::MethodList<&WebSocketHost::Send, &WebSocketHost::Close>;
};

class WebSocketPageClient {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.content.WebSocketPageClient";
  virtual ~WebSocketPageClient() = default;

  virtual void DidConnect(std::string protocol, std::string extensions) = 0;
  virtual void DidReceiveMessage(bool binary, std::vector<uint8_t> payload) = 0;
  virtual void DidSend(uint64_t bytes) = 0;
  virtual void DidClose(bool was_clean, int32_t code, std::string reason) = 0;

  using Methods = ipc::MethodList<&WebSocketPageClient::DidConnect, &WebSocketPageClient::DidReceiveMessage,
                                  &WebSocketPageClient::DidSend, &WebSocketPageClient::DidClose>;
};

// Defined outside WebSocketHost because its base class builds on that interface, which has to be
// complete first.
class WebSocketHost::Proxy : public ipc::InterfaceProxy<WebSocketHost> {
 public:
  using InterfaceProxy::InterfaceProxy;
  // The payload is taken by value and moved on, so a caller that moves its buffer in avoids a copy
  // here.
  void Send(bool binary, std::vector<uint8_t> payload) override {
    Post(&WebSocketHost::Send, binary, std::move(payload));
  }
  // The code is passed on as given, 1005 included; giving it meaning is left to the implementation
  // that receives the call.
  void Close(int32_t code, std::string reason) override { Post(&WebSocketHost::Close, code, std::move(reason)); }
};

class WebSocketPageClient::Proxy : public ipc::InterfaceProxy<WebSocketPageClient> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void DidConnect(std::string protocol, std::string extensions) override {
    Post(&WebSocketPageClient::DidConnect, std::move(protocol), std::move(extensions));
  }
  void DidReceiveMessage(bool binary, std::vector<uint8_t> payload) override {
    Post(&WebSocketPageClient::DidReceiveMessage, binary, std::move(payload));
  }
  void DidSend(uint64_t bytes) override { Post(&WebSocketPageClient::DidSend, bytes); }
  // Forwards the outcome only; the proxy keeps no closed state of its own, so the order of calls
  // rests with its caller.
  void DidClose(bool was_clean, int32_t code, std::string reason) override {
    Post(&WebSocketPageClient::DidClose, was_clean, code, std::move(reason));
  }
};

}  // namespace content
