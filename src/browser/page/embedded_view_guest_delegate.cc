/*
 * Links a guest page to the embedder's frame that holds it, by checking the frame once when
 * attaching and looking it up again by its id on each request.
 */
#include "src/browser/page/embedded_view_guest_delegate.h"

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"

namespace browser {

EmbeddedViewGuestDelegate::EmbeddedViewGuestDelegate(content::WebContents* guest) : guest_(guest) {}

EmbeddedViewGuestDelegate::~EmbeddedViewGuestDelegate() = default;

bool EmbeddedViewGuestDelegate::AttachToEmbedder(content::WebContents* embedder, int32_t routing_id) {
  // Each missing step passes null on, so one check below covers them all.
  content::RenderFrameHost* main_frame = embedder ? embedder->GetPrimaryMainFrame() : nullptr;
  content::RenderProcessHost* process = main_frame ? main_frame->GetProcess() : nullptr;
  content::RenderFrameHost* frame = process ? content::RenderFrameHost::FromID(process->GetID(), routing_id) : nullptr;
  // A frame of another page of that renderer does not hold this guest.
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != embedder || embedder == guest_) return false;
  // The id is kept rather than the pointer, which would dangle once the frame is destroyed. A
  // failed attempt returns earlier and leaves a previous attachment in place.
  embedder_frame_ = frame->GetGlobalId();
  return true;
}

content::RenderFrameHost* EmbeddedViewGuestDelegate::GetEmbedderFrame() const {
  return embedder_frame_ ? content::RenderFrameHost::FromID(*embedder_frame_) : nullptr;
}

}  // namespace browser
