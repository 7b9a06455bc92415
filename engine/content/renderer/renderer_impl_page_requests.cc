// The renderer's side of a document's requests for the screen, the input and media devices, and of the
// main process's questions about the document as it is now.

#include <algorithm>
#include <tuple>

#include "engine/content/common/exclusive_access_types.h"
#include "engine/content/common/media_stream_request.h"
#include "engine/content/renderer/renderer_impl.h"
#include "engine/renderer/css/style_urls.h"
#include "engine/renderer/dom/document_resources.h"
#include "engine/renderer/dom/html_serializer.h"
#include "engine/renderer/dom/srcset.h"

namespace content {

// Stores the new viewport and the fullscreen state, then tells the page. The viewport is set
// first, so a fullscreenchange listener already sees the new size, and fullscreenchange comes
// before resize when one update brings both. An update that alters neither sends no event.
void RendererImpl::UpdateVisualProperties(int32_t routing_id, bool is_fullscreen, int32_t width, int32_t height,
                                          double device_scale) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame) return;
  const bool resized =
      frame->layout().SetViewport({static_cast<double>(width), static_cast<double>(height), device_scale});
  if (frame->is_fullscreen() != is_fullscreen) {
    frame->set_fullscreen(is_fullscreen);
    DispatchMainWorldEvent(*frame, "fullscreenchange");
  }
  // A listener may have ended the frame.
  frame = frames_.FromRoutingId(routing_id);
  if (!frame || !resized) return;
  // Resize listeners run script too and can end the frame, so the reference is not used after this
  // call; the media query step takes the routing id.
  DispatchMainWorldEvent(*frame, "resize");
  // Media queries are evaluated after the resize steps, as a browser's rendering update does.
  EvaluateMediaQueries(routing_id);
}

void RendererImpl::SetPageHidden(int32_t routing_id, bool hidden) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  // Only a frame without a parent is accepted: hiding applies to the whole page, and the walk from
  // the root reaches each descendant.
  if (!frame || frame->parent()) return;
  SetFramesVisible(*frame, !hidden);
}

void RendererImpl::SetFramesVisible(web::Frame& root, bool visible) {
  root.begin_frames().SetVisible(visible);
  for (web::Frame* child = root.first_child(); child; child = child->next_sibling()) SetFramesVisible(*child, visible);
}

// Replies with the document's markup, its references pointed at local copies. The two lists are
// parallel: local_links[i] replaces link_urls[i], so lists of unequal length get an empty string,
// as an unknown frame does.
void RendererImpl::SerializeDocument(int32_t routing_id, std::vector<std::string> link_urls,
                                     std::vector<std::string> local_links,
                                     base::OnceCallback<void(std::string)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  if (!frame || link_urls.size() != local_links.size()) return std::move(reply).Run(std::string());
  const net::Url& base = frame->url();
  // Maps one reference to its local copy, or to nullopt when it is invalid or not listed. In a
  // document at /docs/page.html, "../a.png" resolves to /a.png on the same host, and that full URL
  // is looked up.
  auto local_link = [&](std::string_view reference) -> std::optional<std::string> {
    const net::Url resolved = base.Resolve(std::string(reference));
    if (!resolved.is_valid()) return std::nullopt;
    for (size_t i = 0; i < link_urls.size(); ++i) {
      // The comparison is exact text, so link_urls must hold URLs in the form spec() writes. With
      // duplicates the first entry wins.
      if (link_urls[i] == resolved.spec()) return local_links[i];
    }
    return std::nullopt;
  };
  // src and href hold a single URL; srcset and style can hold several inside other text, so their
  // helpers call local_link for the URLs they find.
  auto rewrite = [&](std::string_view name, std::string_view value) -> std::optional<std::string> {
    if (name == "src" || name == "href") return local_link(value);
    if (name == "srcset") return dom::ReplaceSrcsetUrls(value, local_link);
    if (name == "style") return css::ReplaceUrlReferences(value, local_link);
    return std::nullopt;
  };
  auto rewrite_style = [&](std::string_view text) -> std::optional<std::string> {
    return css::ReplaceUrlReferences(text, local_link);
  };
  std::move(reply).Run(dom::SerializeDocument(frame->document(), rewrite, rewrite_style));
}

// The reply runs for an unknown frame too, with an empty list.
void RendererImpl::ListDocumentResources(int32_t routing_id, base::OnceCallback<void(std::vector<std::string>)> reply) {
  web::Frame* frame = frames_.FromRoutingId(routing_id);
  std::vector<std::string> urls;
  if (frame) {
    for (const std::string& reference : dom::DocumentResourceReferences(frame->document())) {
      const net::Url resolved = frame->url().Resolve(reference);
      // Duplicates are dropped after resolving, so "a.png" and "./a.png" count once, and the first
      // occurrence keeps its place.
      if (!resolved.is_valid() || std::find(urls.begin(), urls.end(), resolved.spec()) != urls.end()) continue;
      urls.push_back(resolved.spec());
    }
  }
  std::move(reply).Run(std::move(urls));
}

// Only sends the request. The frame's own fullscreen state changes when UpdateVisualProperties
// arrives.
void RendererImpl::RequestFullscreen(web::Frame& frame) {
  if (host_.is_bound()) host_->EnterFullscreen(frame.routing_id());
}

void RendererImpl::ExitFullscreen(web::Frame& frame) {
  if (host_.is_bound()) host_->ExitFullscreen(frame.routing_id());
}

// Waits for the main process's answer, so the caller gets the result directly. An unbound pipe or
// a call without a result counts as a refusal.
web::FrameClient::LockAnswer RendererImpl::RequestPointerLock(web::Frame& frame) {
  if (!host_.is_bound()) return LockAnswer::kRefused;
  std::optional<std::tuple<int32_t>> result =
      host_.SyncCall(&RendererHost::RequestPointerLock, frame.routing_id(), /*user_gesture=*/false);
  if (!result) return LockAnswer::kRefused;
  // The answer crosses the pipe as a plain integer; a value outside the two named cases falls to
  // the default and is refused.
  switch (static_cast<PointerLockResult>(std::get<0>(*result))) {
    case PointerLockResult::kSuccess:
      return LockAnswer::kLocked;
    case PointerLockResult::kAlreadyPending:
      return LockAnswer::kPending;
    default:
      return LockAnswer::kRefused;
  }
}

void RendererImpl::UnlockPointer(web::Frame& frame) {
  if (host_.is_bound()) host_->UnlockPointer(frame.routing_id());
}

web::FrameClient::LockAnswer RendererImpl::RequestKeyboardLock(web::Frame& frame, bool esc_key_locked) {
  if (!host_.is_bound()) return LockAnswer::kRefused;
  std::optional<std::tuple<bool>> locked =
      host_.SyncCall(&RendererHost::RequestKeyboardLock, frame.routing_id(), esc_key_locked);
  // The host answers only yes or no here, so unlike the pointer lock this never reports kPending.
  return locked && std::get<0>(*locked) ? LockAnswer::kLocked : LockAnswer::kRefused;
}

void RendererImpl::CancelKeyboardLock(web::Frame& frame) {
  if (host_.is_bound()) host_->CancelKeyboardLock(frame.routing_id());
}

web::FrameClient::MediaAnswer RendererImpl::RequestMediaAccess(web::Frame& frame, bool audio, bool video) {
  MediaAnswer answer;
  if (!host_.is_bound()) return answer;
  std::optional<std::tuple<int32_t, std::vector<std::string>>> reply =
      host_.SyncCall(&RendererHost::RequestMediaAccess, frame.routing_id(), audio, video);
  // The result is tested for presence before it is read; a failed call and any code but kOk both
  // return the untouched default answer.
  if (!reply || std::get<0>(*reply) != static_cast<int32_t>(MediaStreamRequestResult::kOk)) return answer;
  answer.granted = true;
  // The devices come in the order asked: the microphone first.
  const std::vector<std::string>& names = std::get<1>(*reply);
  // Names are taken in turn. For audio and video with two names, audio gets names[0] and video
  // names[1]; for video alone, names[0] is the video device. If the list is too short, the later
  // kind gets no entry, though granted stays true.
  size_t next = 0;
  if (audio && next < names.size()) answer.devices.push_back({"audio", names[next++]});
  if (video && next < names.size()) answer.devices.push_back({"video", names[next++]});
  return answer;
}

// False covers an unbound pipe, a failed call and a share the host turned down; the caller cannot
// tell them apart.
bool RendererImpl::RequestShare(web::Frame& frame, const ShareData& data) {
  if (!host_.is_bound()) return false;
  std::optional<std::tuple<bool>> shared =
      host_.SyncCall(&RendererHost::RequestShare, frame.routing_id(), data.title, data.text, data.url);
  return shared && std::get<0>(*shared);
}

}  // namespace content
