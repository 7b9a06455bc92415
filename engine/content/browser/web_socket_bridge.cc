/*
 * Carries one WebSocket between a page's pipe and a network connection, with an optional observer
 * in between during the handshake. Connection events pass through Later, which runs them at once
 * or, while the observer holds the handshake response, queues them until OnProceed replays them in
 * order. The bridge lives on the heap without an outside owner and deletes itself on close, on
 * failure or when the page's pipe goes, so nothing may touch it after those steps.
 */
#include "engine/content/browser/web_socket_bridge.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "engine/net/websocket_connection.h"

namespace content {

namespace {

constexpr int32_t kAbnormalClosure = 1006;

class Bridge : public WebSocketHost, public net::WebSocketConnection::Delegate {
 public:
  Bridge(ipc::PendingReceiver<WebSocketHost> host, ipc::PendingRemote<WebSocketPageClient> client,
         base::WeakPtr<WebSocketHandshakeObserver> observer)
      : observer_(std::move(observer)) {
    receiver_.Bind(std::move(host));
    // Unretained holds here because the receiver is a member and goes with the bridge.
    receiver_.set_disconnect_handler(base::BindOnce(&Bridge::OnPageGone, base::Unretained(this)));
    client_.Bind(std::move(client));
  }

  void Connect(const net::Url& url, net::HttpRequestHeaders headers, std::vector<std::string> protocols) {
    connection_ = net::WebSocketConnection::Start(url, std::move(headers), std::move(protocols), this);
  }

  // WebSocketHost:
  void Send(bool binary, std::vector<uint8_t> payload) override {
    const uint64_t size = payload.size();
    if (connection_) connection_->Send(binary, std::string(payload.begin(), payload.end()));
    // The page is told the full payload size as soon as the bytes are handed over, and also when
    // there is no connection to take them.
    client_->DidSend(size);
  }
  void Close(int32_t code, std::string reason) override {
    if (connection_) connection_->Close(static_cast<uint16_t>(code), reason);
  }

  // net::WebSocketConnection::Delegate; what comes while an observer decides waits for its answer.
  void OnHandshakeResponse(scoped_refptr<net::HttpResponseHeaders> headers) override {
    if (!observer_) return;
    // Set before the observer is called, since it may run the callback at once; set afterwards, it
    // would undo OnProceed's reset and hold every later event.
    holding_ = true;
    observer_->OnHandshakeResponse(std::move(headers), base::BindOnce(&Bridge::OnProceed, weak_factory_.GetWeakPtr()));
  }
  void OnConnected(const std::string& protocol) override {
    Later([protocol](Bridge* self) {
      // For the observer, ERR_WS_UPGRADE is the successful outcome, told before the page hears of
      // the connection.
      self->EndHandshake(net::ERR_WS_UPGRADE);
      self->client_->DidConnect(protocol, std::string());
    });
  }
  void OnMessage(bool binary, std::string data) override {
    Later([binary, data = std::move(data)](Bridge* self) {
      self->client_->DidReceiveMessage(binary, std::vector<uint8_t>(data.begin(), data.end()));
    });
  }
  void OnClosed(bool was_clean, uint16_t code, const std::string& reason) override {
    Later([was_clean, code, reason](Bridge* self) {
      self->client_->DidClose(was_clean, code, reason);
      delete self;
    });
  }
  void OnFailed(int net_error) override {
    Later([net_error](Bridge* self) { self->Fail(net_error); });
  }

 private:
  void Later(std::function<void(Bridge*)> step) {
    if (!holding_) return step(this);
    held_.push_back(std::move(step));
  }

  void OnProceed(int result) {
    holding_ = false;
    // A refusal drops the held steps with the bridge, so a connection that had already succeeded
    // is never announced to the page.
    if (result != net::OK) return Fail(result);
    // A step may end the bridge.
    base::WeakPtr<Bridge> alive = weak_factory_.GetWeakPtr();
    while (alive && !held_.empty()) {
      // Moved out of the queue first, because the step may delete the bridge and the queue with
      // it. With a connect, a message and a close held, the third step deletes the bridge, and the
      // loop then stops on the dead weak pointer without reading the queue.
      std::function<void(Bridge*)> step = std::move(held_.front());
      held_.pop_front();
      step(this);
    }
  }

  void EndHandshake(int net_error) {
    // Only the first outcome counts: a failure after the connect still closes the page's socket
    // but tells the observer nothing more.
    if (handshake_ended_) return;
    handshake_ended_ = true;
    if (observer_) observer_->OnHandshakeEnd(net_error);
  }

  void Fail(int net_error) {
    EndHandshake(net_error);
    client_->DidClose(false, kAbnormalClosure, std::string());
    delete this;
  }

  void OnPageGone() {
    // Reports an abort only if the handshake was still open; the page is gone, so no DidClose is
    // sent.
    EndHandshake(net::ERR_ABORTED);
    delete this;
  }

  ipc::Receiver<WebSocketHost> receiver_{this};
  ipc::Remote<WebSocketPageClient> client_;
  base::WeakPtr<WebSocketHandshakeObserver> observer_;
  std::unique_ptr<net::WebSocketConnection> connection_;
  bool holding_ = false;
  bool handshake_ended_ = false;
  std::deque<std::function<void(Bridge*)>> held_;
  base::WeakPtrFactory<Bridge> weak_factory_{this};
};

}  // namespace

// static
void WebSocketBridge::Start(const net::Url& url, net::HttpRequestHeaders headers, std::vector<std::string> protocols,
                            ipc::PendingReceiver<WebSocketHost> host, ipc::PendingRemote<WebSocketPageClient> client,
                            base::WeakPtr<WebSocketHandshakeObserver> observer) {
  // Owns itself.
  auto* bridge = new Bridge(std::move(host), std::move(client), std::move(observer));
  bridge->Connect(url, std::move(headers), std::move(protocols));
}

// static
void WebSocketBridge::Refuse(ipc::PendingReceiver<WebSocketHost> /*host*/,
                             ipc::PendingRemote<WebSocketPageClient> client) {
  ipc::Remote<WebSocketPageClient> page(std::move(client));
  page->DidClose(false, kAbnormalClosure, std::string());
}

}  // namespace content
