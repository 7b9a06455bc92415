/*
 * Takes the calls a renderer makes over its pipe and hands them to the page that owns the frame
 * they name. A handler first resolves the routing id to a live frame, then parses the URL if there
 * is one, and only then calls the page. A call that fails these checks is reported to the process
 * as a bad message, and its reply is dropped unrun. Otherwise the reply is run here or moved to
 * the page, which then has to answer it. Pause() and Resume() hold back the pipe and may be
 * nested.
 */
#include "engine/content/browser/renderer_host_dispatcher.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/file_system_access_host.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents_impl.h"
#include "engine/content/browser/web_socket_bridge.h"
#include "engine/content/common/content_client.h"
#include "engine/net/http_util.h"
#include "engine/net/resource_request.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/size.h"

namespace content {

RendererHostDispatcher::RendererHostDispatcher(RenderProcessHost* process) : process_(process) {}
RendererHostDispatcher::~RendererHostDispatcher() = default;

ipc::PendingRemote<RendererHost> RendererHostDispatcher::BindNewPipeAndPassRemote() {
  // Drops the earlier pipe, if there is one, so the dispatcher serves one connection at a time and
  // can be bound anew.
  receiver_.reset();
  return receiver_.BindNewPipeAndPassRemote();
}

// Pauses are counted and only the first one acts on the receiver. After Pause, Pause, Resume the
// count is 1 and the pipe is still held; the next Resume brings it to 0 and lets it go.
void RendererHostDispatcher::Pause() {
  // The count goes up even when no pipe is bound, because the increment is evaluated first.
  if (pause_count_++ == 0 && receiver_.is_bound()) receiver_.Pause();
}

void RendererHostDispatcher::Resume() {
  // A Resume without a matching Pause stops at the first test, so the count does not go below
  // zero.
  if (pause_count_ > 0 && --pause_count_ == 0 && receiver_.is_bound()) receiver_.Resume();
}

// Finds the frame by process id and routing id together, so an id that belongs to another
// process's frame does not match. On null the bad message has already been reported and the caller
// has only to return.
RenderFrameHostImpl* RendererHostDispatcher::FrameOrBadMessage(int32_t routing_id, const char* notice) {
  RenderFrameHostImpl* frame = RenderFrameHostImpl::FromID(process_->GetID(), routing_id);
  // A frame host can exist without a live frame in the renderer; that counts as not having the
  // frame.
  if (frame && frame->IsRenderFrameLive()) return frame;
  // The pipe is closed before the report, so the renderer is already cut off when the process host
  // acts on it.
  receiver_.reset();
  // For routing id 7, CreateChildFrame reports "CreateChildFrame for a frame the renderer does not
  // have (7)".
  process_->ReceivedBadMessage(std::string(notice) + " for a frame the renderer does not have (" +
                               base::NumberToString(routing_id) + ")");
  return nullptr;
}

// Writes to url even when it returns false, so callers must not use the value then. As with
// FrameOrBadMessage, a failure has been reported by the time it returns.
bool RendererHostDispatcher::ParseUrlOrBadMessage(const std::string& spec, net::Url* url, const char* notice) {
  *url = net::Url(spec);
  if (url->is_valid()) return true;
  receiver_.reset();
  process_->ReceivedBadMessage(std::string(notice) + " with a URL that does not parse");
  return false;
}

void RendererHostDispatcher::CreateChildFrame(int32_t parent_routing_id, std::string name,
                                              base::OnceCallback<void(int32_t, int32_t)> reply) {
  RenderFrameHostImpl* parent = FrameOrBadMessage(parent_routing_id, "CreateChildFrame");
  if (!parent) return;  // the reply is dropped with the renderer
  RenderFrameHostImpl* child = parent->page()->OnCreateChildFrame(parent, name);
  if (!child) {
    // The pair 0, 0 tells the renderer that the page made no frame; otherwise it gets the routing
    // id first and the frame tree node id second.
    std::move(reply).Run(0, 0);
    return;
  }
  std::move(reply).Run(child->GetRoutingID(), child->GetFrameTreeNodeId());
}

void RendererHostDispatcher::BeginNavigation(int32_t routing_id, std::string url) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "BeginNavigation");
  net::Url parsed;
  // The frame is tested first: when it is missing, the URL is not parsed and a second bad message
  // is not reported for the same call.
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "BeginNavigation")) return;
  frame->page()->OnBeginNavigation(frame, parsed);
}

void RendererHostDispatcher::DidCommitNavigation(int32_t routing_id, int64_t navigation_id, std::string url) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "DidCommitNavigation");
  net::Url parsed;
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "DidCommitNavigation")) return;
  // The navigation id is passed on as the renderer gave it; matching it to a navigation is left to
  // the page.
  frame->page()->OnDidCommitNavigation(frame, navigation_id, parsed);
}

void RendererHostDispatcher::DidCommitSameDocumentNavigation(int32_t routing_id, std::string url) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "DidCommitSameDocumentNavigation");
  net::Url parsed;
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "DidCommitSameDocumentNavigation")) return;
  // No navigation id comes with a move inside the same document, so the page gets just the frame
  // and the URL.
  frame->page()->OnDidCommitSameDocumentNavigation(frame, parsed);
}

void RendererHostDispatcher::GoToHistoryOffset(int32_t routing_id, int32_t offset) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "GoToHistoryOffset");
  if (!frame) return;
  // A move past either end is nothing, as the page's own moves are.
  NavigationController& controller = frame->page()->GetController();
  // The offset comes from the renderer and may lie outside the list, so the controller is asked
  // before it is told to move.
  if (controller.CanGoToOffset(offset)) controller.GoToOffset(offset);
}

void RendererHostDispatcher::GetHistoryLength(int32_t routing_id, base::OnceCallback<void(int32_t)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "GetHistoryLength");
  if (!frame) return;
  // Answered at once from the controller's entry count, without a call to the page's own handlers.
  std::move(reply).Run(frame->page()->GetController().GetEntryCount());
}

void RendererHostDispatcher::DOMContentLoaded(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "DOMContentLoaded")) {
    frame->page()->OnDOMContentLoaded(frame);
  }
}

void RendererHostDispatcher::DidFinishLoad(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "DidFinishLoad"))
    frame->page()->OnDidFinishLoad(frame);
}

// An absent colour is passed on too, so the page also learns when its document no longer names
// one.
void RendererHostDispatcher::DidChangeThemeColor(int32_t routing_id, std::optional<uint32_t> color) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "DidChangeThemeColor")) {
    // Only the main frame's document sets the page's colour.
    if (!frame->GetParent()) frame->page()->OnThemeColorChanged(color);
  }
}

void RendererHostDispatcher::UpdateFaviconUrls(int32_t routing_id, std::vector<std::string> icon_urls) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "UpdateFaviconUrls");
  // Icons named by a child frame are ignored without a bad message, since a live child frame may
  // properly send this.
  if (!frame || frame->GetParent()) return;
  std::vector<FaviconURL> candidates;
  for (const std::string& url : icon_urls) {
    net::Url icon_url(url);
    // A URL that does not parse is skipped instead of reported: three URLs with one bad give two
    // candidates, in the order sent. If none is left, the page still gets the empty list.
    if (icon_url.is_valid()) candidates.push_back(FaviconURL{icon_url, FaviconURL::IconType::kFavicon});
  }
  frame->page()->OnFaviconUrlsChanged(frame, candidates);
}

void RendererHostDispatcher::TitleChanged(int32_t routing_id, std::u16string title) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "TitleChanged")) {
    frame->page()->OnTitleChanged(frame, title);
  }
}

void RendererHostDispatcher::FrameDetached(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "FrameDetached"))
    frame->page()->OnFrameDetached(frame);
}

void RendererHostDispatcher::DidAddConsoleMessage(int32_t routing_id, int32_t level, std::u16string message,
                                                  int32_t line, std::u16string source_url) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "DidAddConsoleMessage")) {
    // The source URL is passed as plain text and not parsed, so an odd one does not make the call
    // a bad message.
    frame->page()->OnConsoleMessage(frame, level, message, line, source_url);
  }
}

void RendererHostDispatcher::LoadSubresource(
    int32_t routing_id, std::string url, base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "LoadSubresource");
  net::Url parsed;
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "LoadSubresource")) return;
  // Goes the same way as LoadWorkerScript; the factory type is what tells the page which kind of
  // load it is. The page takes over the reply.
  frame->page()->OnLoadSubresource(frame, parsed, UrlLoaderFactoryType::kDocumentSubResource, std::move(reply));
}

// Builds a network request from the renderer's loose parts and validates them before the page sees
// it. The headers come as one flat list of alternating names and values: "Accept", "text/html",
// "X-A", "1" is two headers, read at i = 0 and i = 2.
void RendererHostDispatcher::FetchResource(
    int32_t routing_id, std::string method, std::string url, std::vector<std::string> headers,
    std::vector<uint8_t> body,
    base::OnceCallback<void(int32_t, int32_t, std::string, std::vector<std::string>, std::string, std::vector<uint8_t>)>
        reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "FetchResource");
  net::ResourceRequest request;
  if (!frame || !ParseUrlOrBadMessage(url, &request.url, "FetchResource")) return;
  // An odd count would leave a name without a value and make headers[i + 1] read past the end. The
  // method goes through the header name check because HTTP gives both the same token syntax.
  if (headers.size() % 2 != 0 || !net::HttpUtil::IsValidHeaderName(method)) {
    frame->GetProcess()->ReceivedBadMessage("FetchResource: a malformed request");
    return;
  }
  request.method = std::move(method);
  for (size_t i = 0; i < headers.size(); i += 2) {
    // A bad pair ends the whole call, even if earlier pairs were accepted; the half-built request
    // is discarded with the local variable.
    if (!net::HttpUtil::IsValidHeaderName(headers[i]) || !net::HttpUtil::IsValidHeaderValue(headers[i + 1])) {
      frame->GetProcess()->ReceivedBadMessage("FetchResource: a malformed header");
      return;
    }
    request.headers.SetHeader(headers[i], headers[i + 1]);
  }
  // An empty body leaves request_body unset, so the page cannot tell an empty body from none.
  if (!body.empty()) {
    request.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
    request.request_body->AppendBytes(std::move(body));
  }
  frame->page()->OnFetchSubresource(frame, std::move(request), std::move(reply));
}

void RendererHostDispatcher::LoadWorkerScript(
    int32_t routing_id, std::string url, base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "LoadWorkerScript");
  net::Url parsed;
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "LoadWorkerScript")) return;
  // The script is marked as a worker's main resource, not as a subresource of the document, though
  // the frame is the one that asked.
  frame->page()->OnLoadSubresource(frame, parsed, UrlLoaderFactoryType::kWorkerMainResource, std::move(reply));
}

void RendererHostDispatcher::ConnectWebSocket(int32_t routing_id, std::string url, std::vector<std::string> protocols,
                                              ipc::PendingReceiver<WebSocketHost> host,
                                              ipc::PendingRemote<WebSocketPageClient> client) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "ConnectWebSocket");
  net::Url parsed;
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "ConnectWebSocket")) return;
  // A URL that parses is not enough here: any scheme but ws and wss is a bad message.
  if (!parsed.SchemeIs("ws") && !parsed.SchemeIs("wss")) {
    frame->GetProcess()->ReceivedBadMessage("ConnectWebSocket: not a WebSocket URL");
    return;
  }
  ContentClient* content_client = GetContentClient();
  ContentBrowserClient* browser_client = content_client ? content_client->browser() : nullptr;
  // The embedder gets pointers to both pipe ends so that it can take them over, and returns true
  // when it handles the socket. On false it must have left both ends intact, because they are
  // moved into the bridge below. Without an embedder client the bridge is started directly.
  if (browser_client && browser_client->StartWebSocket(frame, parsed, protocols, &host, &client)) return;
  WebSocketBridge::Start(parsed, net::HttpRequestHeaders(), std::move(protocols), std::move(host), std::move(client),
                         nullptr);
}

void RendererHostDispatcher::RunJavaScriptDialog(int32_t routing_id, int32_t type, std::u16string message,
                                                 std::u16string default_prompt,
                                                 base::OnceCallback<void(bool, std::u16string)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RunJavaScriptDialog");
  if (!frame) return;
  // The small lambda adapts the signatures: the page answers with the text by const reference,
  // while the renderer's reply takes it by value.
  frame->page()->OnRunJavaScriptDialog(
      frame, type, message, default_prompt,
      base::BindOnce([](base::OnceCallback<void(bool, std::u16string)> reply, bool success,
                        const std::u16string& input) { std::move(reply).Run(success, input); },
                     std::move(reply)));
}

void RendererHostDispatcher::OpenWindow(int32_t routing_id, std::string url, std::string frame_name,
                                        std::string features, bool user_gesture,
                                        base::OnceCallback<void(int32_t, int32_t)> reply) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "OpenWindow");
  net::Url parsed;
  if (!frame || !ParseUrlOrBadMessage(url, &parsed, "OpenWindow")) return;
  RenderFrameHostImpl* opened = frame->page()->OnOpenWindow(frame, parsed, frame_name, features, user_gesture);
  if (!opened) {
    // As in CreateChildFrame, 0, 0 means that no window was opened.
    std::move(reply).Run(0, 0);
    return;
  }
  std::move(reply).Run(opened->GetRoutingID(), opened->GetFrameTreeNodeId());
}

void RendererHostDispatcher::CloseWindow(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "CloseWindow")) frame->page()->OnCloseWindow(frame);
}

// Position and size are independent of each other: a call may carry either, both or neither. With
// only 800 and 600 as width and height, the page gets no position and a size of 800 by 600.
void RendererHostDispatcher::RequestWindowBounds(int32_t routing_id, std::optional<int32_t> x, std::optional<int32_t> y,
                                                 std::optional<int32_t> width, std::optional<int32_t> height) {
  RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RequestWindowBounds");
  if (!frame) return;
  // A position or a size comes whole.
  if (x.has_value() != y.has_value() || width.has_value() != height.has_value()) {
    receiver_.reset();
    process_->ReceivedBadMessage("RequestWindowBounds with half a position or half a size");
    return;
  }
  std::optional<gfx::Point> position;
  // Testing x alone is enough, and likewise width below, since the check above has rejected half a
  // pair.
  if (x) position = gfx::Point(*x, *y);
  std::optional<gfx::Size> size;
  if (width) size = gfx::Size(*width, *height);
  frame->page()->OnRequestWindowBounds(frame, position, size);
}

void RendererHostDispatcher::BeforeUnloadListenersChanged(int32_t routing_id, bool present) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "BeforeUnloadListenersChanged")) {
    // The flag is the present state and not a count: true while the frame has such listeners,
    // false once it has none.
    frame->page()->OnBeforeUnloadListenersChanged(frame, present);
  }
}

void RendererHostDispatcher::EnterFullscreen(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "EnterFullscreen")) {
    frame->page()->OnEnterFullscreen(frame);
  }
}

void RendererHostDispatcher::ExitFullscreen(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "ExitFullscreen")) {
    frame->page()->OnExitFullscreen(frame);
  }
}

void RendererHostDispatcher::RequestPointerLock(int32_t routing_id, bool user_gesture,
                                                base::OnceCallback<void(int32_t)> reply) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RequestPointerLock")) {
    // The page owns the reply from here and may answer later; if the frame lookup fails, the reply
    // is dropped instead of run with an error.
    frame->page()->OnRequestPointerLock(frame, user_gesture, std::move(reply));
  }
}

void RendererHostDispatcher::UnlockPointer(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "UnlockPointer")) {
    frame->page()->OnUnlockPointer(frame);
  }
}

void RendererHostDispatcher::RequestKeyboardLock(int32_t routing_id, bool esc_key_locked,
                                                 base::OnceCallback<void(bool)> reply) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RequestKeyboardLock")) {
    // The reply goes to the page along with the request, so a refusal, too, has to come from
    // there.
    frame->page()->OnRequestKeyboardLock(frame, esc_key_locked, std::move(reply));
  }
}

void RendererHostDispatcher::CancelKeyboardLock(int32_t routing_id) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "CancelKeyboardLock")) {
    frame->page()->OnCancelKeyboardLock(frame);
  }
}

void RendererHostDispatcher::RequestMediaAccess(int32_t routing_id, bool audio, bool video,
                                                base::OnceCallback<void(int32_t, std::vector<std::string>)> reply) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RequestMediaAccess")) {
    // Both flags are handed on as they came, even when neither audio nor video is asked for; the
    // page decides what to answer.
    frame->page()->OnRequestMediaAccess(frame, audio, video, std::move(reply));
  }
}

void RendererHostDispatcher::RequestShare(int32_t routing_id, std::string title, std::string text, std::string url,
                                          base::OnceCallback<void(bool)> reply) {
  if (RenderFrameHostImpl* frame = FrameOrBadMessage(routing_id, "RequestShare")) {
    // The URL stays a plain string here and is not put through ParseUrlOrBadMessage, so one that
    // is empty or does not parse still reaches the page.
    frame->page()->OnRequestShare(frame, ShareRequest{std::move(title), std::move(text), std::move(url)},
                                  std::move(reply));
  }
}

}  // namespace content
