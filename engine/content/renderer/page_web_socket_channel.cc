/*
 * Joins a page's WebSocket to the connection in the main process by two pipes: host_ carries sends
 * and closes out, receiver_ brings events in and passes them to client_. The constructor asks for
 * the connection at once. DidClose, whether told by the main process or caused by a lost pipe, is
 * the end: after it no event reaches the client.
 */
#include "engine/content/renderer/page_web_socket_channel.h"

#include <utility>

#include "engine/base/functional/bind.h"

namespace content {

namespace {
// The WebSocket protocol's code for a connection lost without a close frame.
constexpr int32_t kAbnormalClosure = 1006;
}  // namespace

PageWebSocketChannel::PageWebSocketChannel(RendererHost* host, int32_t routing_id, const net::Url& url,
                                           const std::vector<std::string>& protocols,
                                           web::WebSocketChannelClient* client)
    : client_(client) {
  ipc::PendingReceiver<WebSocketHost> host_end = host_.BindNewPipeAndPassReceiver();
  host->ConnectWebSocket(routing_id, url.spec(), protocols, std::move(host_end), receiver_.BindNewPipeAndPassRemote());
  // Set after the line above has bound receiver_, so that there is a pipe to watch.
  receiver_.set_disconnect_handler(base::BindOnce(&PageWebSocketChannel::OnHostGone, base::Unretained(this)));
}

PageWebSocketChannel::~PageWebSocketChannel() = default;

void PageWebSocketChannel::Send(bool binary, std::vector<uint8_t> payload) { host_->Send(binary, std::move(payload)); }

void PageWebSocketChannel::Close(int code, const std::string& reason) { host_->Close(code, reason); }

void PageWebSocketChannel::DidConnect(std::string protocol, std::string extensions) {
  if (!closed_) client_->DidConnect(protocol, extensions);
}

void PageWebSocketChannel::DidReceiveMessage(bool binary, std::vector<uint8_t> payload) {
  if (!closed_) client_->DidReceiveMessage(binary, std::move(payload));
}

void PageWebSocketChannel::DidSend(uint64_t bytes) {
  if (!closed_) client_->DidSend(bytes);
}

void PageWebSocketChannel::DidClose(bool was_clean, int32_t code, std::string reason) {
  if (closed_) return;
  // Raised before the client is called, so that a pipe lost during or after a normal close does
  // not report a second one.
  closed_ = true;
  client_->DidClose(was_clean, code, reason);
}

void PageWebSocketChannel::OnHostGone() { DidClose(false, kAbnormalClosure, std::string()); }

}  // namespace content
