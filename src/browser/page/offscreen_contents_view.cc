/*
 * Gives the widgets of an offscreen page their painting views and passes settings and damage on to
 * them. CreateViewForWidget seeds a new view with the stored flag and rate and remembers it
 * weakly; later setter calls and main frame events reach it through that pointer. When the view
 * needs a picture, it calls back into GetMainFrameContent.
 */
#include "src/browser/page/offscreen_contents_view.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"

namespace browser {

OffscreenContentsView::OffscreenContentsView(bool transparent, OffscreenPaintCallback paint)
    : transparent_(transparent), paint_(std::move(paint)) {}

OffscreenContentsView::~OffscreenContentsView() = default;

void OffscreenContentsView::SetNativeWindow(browser::PlatformWindow* window) {
  native_window_ = window ? window->GetWeakPtr() : base::WeakPtr<browser::PlatformWindow>();
}

void OffscreenContentsView::SetPainting(bool painting) {
  painting_ = painting;
  if (view_) view_->SetPainting(painting);
}

void OffscreenContentsView::SetFrameRate(int frame_rate) {
  // The clamped rate is stored, so a request for 500 is kept and reported as 240.
  frame_rate_ = OffscreenView::ClampFrameRate(frame_rate);
  if (view_) view_->SetFrameRate(frame_rate_);
}

std::unique_ptr<content::RenderWidgetHostView> OffscreenContentsView::CreateViewForWidget(
    content::RenderWidgetHost* host) {
  auto view = std::make_unique<OffscreenView>(
      host, transparent_, painting_, frame_rate_,
      base::BindRepeating(&OffscreenContentsView::GetMainFrameContent, weak_factory_.GetWeakPtr()), paint_);
  // The caller owns the view, so only a weak pointer stays here and reads null once the view is
  // destroyed.
  view_ = view->GetWeakPtr();
  return view;
}

void OffscreenContentsView::GetMainFrameContent(base::OnceCallback<void(std::optional<gfx::DocumentContent>)> reply) {
  content::RenderFrameHost* main_frame = web_contents() ? web_contents()->GetPrimaryMainFrame() : nullptr;
  // The view takes nullopt as an empty document and still paints a frame.
  if (!main_frame) return std::move(reply).Run(std::nullopt);
  main_frame->GetDocumentContent(std::move(reply));
}

void OffscreenContentsView::InvalidateIfMainFrame(content::RenderFrameHost* frame) {
  // Sub-frames have a parent and are passed over.
  if (view_ && frame && !frame->GetParent()) view_->InvalidateAll();
}

void OffscreenContentsView::DidFinishNavigation(content::NavigationHandle* handle) {
  // A navigation that did not commit leaves the old document showing, so there is nothing to
  // repaint.
  if (handle->HasCommitted() && handle->IsInMainFrame()) InvalidateIfMainFrame(handle->GetRenderFrameHost());
}

void OffscreenContentsView::DOMContentLoaded(content::RenderFrameHost* frame) { InvalidateIfMainFrame(frame); }

void OffscreenContentsView::DidFinishLoad(content::RenderFrameHost* frame, const net::Url& /*validated_url*/) {
  InvalidateIfMainFrame(frame);
}

}  // namespace browser
