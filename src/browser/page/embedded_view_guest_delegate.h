#pragma once

// The guest side of an embedded web view: the page it belongs to and the page that embeds it. Attaching finds
// the embedder's frame (in the process of the embedder's main frame) that holds the view; the attachment
// lasts while that frame lives.
//
// Main thread only.

#include <cstdint>
#include <optional>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/browser/web_contents.h"

namespace browser {

class EmbeddedViewGuestDelegate {
 public:
  explicit EmbeddedViewGuestDelegate(content::WebContents* guest);
  EmbeddedViewGuestDelegate(const EmbeddedViewGuestDelegate&) = delete;
  EmbeddedViewGuestDelegate& operator=(const EmbeddedViewGuestDelegate&) = delete;
  ~EmbeddedViewGuestDelegate();

  // Attaches the guest to the frame `routing_id` of `embedder`'s main-frame process; false (nothing attached)
  // when there is no such frame of that page.
  bool AttachToEmbedder(content::WebContents* embedder, int32_t routing_id);
  // The embedder's frame that holds the guest; null before an attachment and once the frame has gone.
  content::RenderFrameHost* GetEmbedderFrame() const;
  // The guest no longer follows the embedder's zoom.
  void StopObservingZoom() { follows_embedder_zoom_ = false; }
  bool follows_embedder_zoom() const { return follows_embedder_zoom_; }

 private:
  content::WebContents* const guest_;
  std::optional<content::GlobalRenderFrameHostId> embedder_frame_;
  bool follows_embedder_zoom_ = true;
};

}  // namespace browser
