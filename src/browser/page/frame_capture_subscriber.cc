/*
 * Turns page events into pictures for a callback. The constructor and the three observer methods
 * all end in CaptureFrame, which requests a copy of the view's surface; OnFrameCaptured hands the
 * result on when it arrives. Requests are independent, so one document can yield several frames.
 */
#include "src/browser/page/frame_capture_subscriber.h"

#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/content/browser/web_contents.h"

namespace browser {

FrameCaptureSubscriber::FrameCaptureSubscriber(content::WebContents* web_contents, FrameCallback callback,
                                               bool only_dirty)
    : WebContentsObserver(web_contents), callback_(std::move(callback)), only_dirty_(only_dirty) {
  content::RenderFrameHost* main_frame = web_contents->GetPrimaryMainFrame();
  // A page without a committed document has nothing to show yet; its first frame comes with a
  // later event.
  if (main_frame && main_frame->IsRenderFrameLive() && main_frame->GetLastCommittedURL().is_valid()) CaptureFrame();
}

FrameCaptureSubscriber::~FrameCaptureSubscriber() = default;

void FrameCaptureSubscriber::DidFinishNavigation(content::NavigationHandle* handle) {
  if (handle->HasCommitted() && handle->IsInMainFrame()) CaptureFrame();
}

void FrameCaptureSubscriber::DOMContentLoaded(content::RenderFrameHost* frame) {
  // A frame with a parent is a subframe, whose progress takes no picture.
  if (!frame->GetParent()) CaptureFrame();
}

void FrameCaptureSubscriber::DidFinishLoad(content::RenderFrameHost* frame, const net::Url& /*validated_url*/) {
  if (!frame->GetParent()) CaptureFrame();
}

void FrameCaptureSubscriber::CaptureFrame() {
  content::RenderWidgetHostView* view = web_contents() ? web_contents()->GetRenderWidgetHostView() : nullptr;
  if (!view || view->GetViewBounds().IsEmpty()) return;
  // The engine page draws its document anew for every frame: the damage is the whole view, so an only-dirty
  // frame holds all of it too.
  const gfx::Rect damage(view->GetViewBounds().size());
  web_contents()->CopyFromSurface(
      damage, damage.size(),
      base::BindOnce(&FrameCaptureSubscriber::OnFrameCaptured, weak_factory_.GetWeakPtr(), damage));
}

void FrameCaptureSubscriber::OnFrameCaptured(const gfx::Rect& damage, std::optional<gfx::Bitmap> bitmap) {
  // A copy that failed brings no bitmap and is skipped without a retry.
  if (bitmap) callback_.Run(*bitmap, damage);
}

}  // namespace browser
