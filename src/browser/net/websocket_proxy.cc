/*
 * Takes one WebSocket handshake through the web-request hooks as a chain of stages. In the start,
 * headers and response stages the listener either answers at once, and the stage's Finish method
 * is called directly, or returns net::ERR_IO_PENDING and the bound callback goes on later. The
 * hooks are fetched from the slot anew at every step, and a stage that finds none passes with
 * net::OK. The pipe ends in host_ and client_ go to the bridge, either to be refused or to be
 * connected. Each path leads to End(), which reports the result and deletes the object.
 */
#include "src/browser/net/websocket_proxy.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/net/net_errors.h"

namespace browser {

// static
void WebSocketProxy::Start(scoped_refptr<WebRequestHooksSlot> hooks, uint64_t web_request_id, int32_t render_process_id,
                           int32_t frame_routing_id, const net::Url& url, std::vector<std::string> protocols,
                           ipc::PendingReceiver<content::WebSocketHost> host,
                           ipc::PendingRemote<content::WebSocketPageClient> client) {
  // Owns itself until the handshake ends.
  auto* proxy = new WebSocketProxy(std::move(hooks), web_request_id, render_process_id, frame_routing_id, url,
                                   std::move(protocols), std::move(host), std::move(client));
  proxy->RunStartStage();
}

WebSocketProxy::WebSocketProxy(scoped_refptr<WebRequestHooksSlot> hooks, uint64_t web_request_id,
                               int32_t render_process_id, int32_t frame_routing_id, const net::Url& url,
                               std::vector<std::string> protocols, ipc::PendingReceiver<content::WebSocketHost> host,
                               ipc::PendingRemote<content::WebSocketPageClient> client)
    : hooks_(std::move(hooks)), protocols_(std::move(protocols)), host_(std::move(host)), client_(std::move(client)) {
  request_.url = url;
  request_.resource_type = net::ResourceType::kWebSocket;
  descriptor_.id = web_request_id;
  descriptor_.url = url;
  descriptor_.render_process_id = render_process_id;
  descriptor_.frame_routing_id = frame_routing_id;
  // The request gets no method of its own here, so the descriptor shows listeners the default one
  // of net::ResourceRequest.
  descriptor_.method = request_.method;
  descriptor_.resource_type = net::ResourceType::kWebSocket;
}

WebSocketProxy::~WebSocketProxy() {
  // Runs from End(), after the report, so the request is not forgotten before its finish or
  // failure is told.
  if (WebRequestHooks* hooks = hooks_->hooks()) hooks->ForgetRequest(descriptor_);
}

void WebSocketProxy::RunStartStage() {
  WebRequestHooks* hooks = hooks_->hooks();
  const int32_t result =
      hooks ? hooks->RunStartListener(descriptor_, request_,
                                      base::BindOnce(&WebSocketProxy::FinishStartStage, weak_factory_.GetWeakPtr()),
                                      &redirect_url_)
            : net::OK;
  // On net::ERR_IO_PENDING the callback bound above carries the stage on; calling it here too
  // would run the next stage twice.
  if (result != net::ERR_IO_PENDING) FinishStartStage(result);
}

// A redirect a listener asks for means nothing to a WebSocket handshake: it goes where the page asked.
void WebSocketProxy::FinishStartStage(int32_t result) {
  if (result != net::OK) {
    content::WebSocketBridge::Refuse(std::move(host_), std::move(client_));
    // End() deletes this, so the method must return without touching a member again.
    return End(result);
  }
  WebRequestHooks* hooks = hooks_->hooks();
  const int32_t headers_result =
      hooks ? hooks->RunHeadersListener(descriptor_, request_,
                                        base::BindOnce(&WebSocketProxy::FinishHeadersStage, weak_factory_.GetWeakPtr()),
                                        &request_.headers)
            : net::OK;
  if (headers_result != net::ERR_IO_PENDING) FinishHeadersStage({}, {}, headers_result);
}

void WebSocketProxy::FinishHeadersStage(std::set<std::string>, std::set<std::string>, int32_t result) {
  if (result != net::OK) {
    content::WebSocketBridge::Refuse(std::move(host_), std::move(client_));
    return End(result);
  }
  // The listener wrote into request_.headers, so both this report and the connection below use the
  // headers as it left them.
  if (WebRequestHooks* hooks = hooks_->hooks()) hooks->ReportHeadersSent(descriptor_, request_, request_.headers);
  content::WebSocketBridge::Start(request_.url, request_.headers, protocols_, std::move(host_), std::move(client_),
                                  weak_factory_.GetWeakPtr());
}

void WebSocketProxy::OnHandshakeResponse(scoped_refptr<net::HttpResponseHeaders> headers,
                                         base::OnceCallback<void(int)> proceed) {
  descriptor_.response_headers = headers;
  override_headers_ = nullptr;
  WebRequestHooks* hooks = hooks_->hooks();
  // The listener's callback is moved into the call, yet a synchronous answer needs one as well,
  // and proceed can be bound just once. Splitting gives two callbacks over the same target, of
  // which one may run: the listener's after net::ERR_IO_PENDING, otherwise the one kept here.
  auto [for_listener, now] = base::SplitOnceCallback(
      base::BindOnce(&WebSocketProxy::FinishResponseStage, weak_factory_.GetWeakPtr(), std::move(proceed)));
  const int32_t result =
      hooks ? hooks->RunResponseListener(descriptor_, request_, std::move(for_listener), headers, &override_headers_)
            : net::OK;
  if (result != net::ERR_IO_PENDING) std::move(now).Run(result);
}

// Replacement headers cannot change a handshake the server has answered: only a block counts.
void WebSocketProxy::FinishResponseStage(base::OnceCallback<void(int)> proceed, int32_t result) {
  std::move(proceed).Run(result);
}

void WebSocketProxy::OnHandshakeEnd(int net_error) { End(net_error); }

void WebSocketProxy::End(int net_error) {
  if (WebRequestHooks* hooks = hooks_->hooks()) {
    // A handshake that connected ends with net::ERR_WS_UPGRADE, not net::OK, so this code alone
    // counts as a finish. A start stage blocked with net::ERR_BLOCKED_BY_CLIENT, for example, goes
    // to ReportFailure.
    if (net_error == net::ERR_WS_UPGRADE) {
      hooks->ReportFinish(descriptor_, request_, net_error);
    } else {
      hooks->ReportFailure(descriptor_, request_, net_error);
    }
  }
  delete this;
}

}  // namespace browser
