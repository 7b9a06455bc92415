// The browser client's part in web requests: the proxy in front of every URL-loader factory of a profile.

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/browser/browser_client.h"
#include "src/browser/net/request_proxy_factory.h"
#include "src/browser/net/websocket_proxy.h"
#include "src/browser/protocol/scheme_handler_registry.h"
#include "src/browser/session/session_context.h"

namespace browser {

// Puts the proxy between the caller and the real factory. The caller's remote is first moved to
// `target`, then refilled with one end of a new pipe whose other end goes to the proxy, so
// requests run from caller to proxy to target. The move needs its own statement, because the order
// in which a call's arguments are evaluated is not fixed.
void BrowserClient::WillCreateURLLoaderFactory(content::BrowserContext* browser_context,
                                               content::RenderFrameHost* frame, int render_process_id,
                                               content::UrlLoaderFactoryType type,
                                               ipc::PendingRemote<net::UrlLoaderFactory>* factory) {
  SessionContext* profile = SessionContext::FromBrowserContext(browser_context);
  if (!profile || !factory->is_valid()) return;
  // Every factory, also while the profile has no listeners: one added later sees the factory's next request.
  ipc::PendingRemote<net::UrlLoaderFactory> target = std::move(*factory);
  // The request counter is passed by address and is the same one StartWebSocket increments.
  RequestProxyFactory::Create(WebRequestHooksSlot::ForProfile(profile), SchemeHandlerRegistry::ForContext(profile),
                              render_process_id, frame ? frame->GetRoutingID() : -2, &last_web_request_id_,
                              static_cast<int32_t>(type), factory->InitWithNewPipeAndPassReceiver(), std::move(target));
}

// False means the socket was not taken over: `host` and `client` are then untouched and still the
// caller's to use. On true both pipe ends have been moved into the proxy.
bool BrowserClient::StartWebSocket(content::RenderFrameHost* frame, const net::Url& url,
                                   std::vector<std::string> protocols,
                                   ipc::PendingReceiver<content::WebSocketHost>* host,
                                   ipc::PendingRemote<content::WebSocketPageClient>* client) {
  content::WebContents* page = content::WebContents::FromRenderFrameHost(frame);
  SessionContext* profile = page ? SessionContext::FromBrowserContext(page->GetBrowserContext()) : nullptr;
  if (!profile) return false;
  scoped_refptr<WebRequestHooksSlot> slot = WebRequestHooksSlot::ForProfile(profile);
  // Checked once, when the socket starts, so a listener added afterwards gets no proxy on a socket
  // that was passed over here.
  if (!slot->hooks() || !slot->hooks()->HasListeners()) return false;
  // Incremented before use: with the counter at 7, this socket gets 8 and the counter stays at 8.
  WebSocketProxy::Start(std::move(slot), ++last_web_request_id_, frame->GetProcess()->GetID(), frame->GetRoutingID(),
                        url, std::move(protocols), std::move(*host), std::move(*client));
  return true;
}

}  // namespace browser
