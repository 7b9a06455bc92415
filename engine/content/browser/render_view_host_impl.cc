#include "engine/content/browser/render_view_host_impl.h"

#include "engine/content/browser/web_contents_view.h"

namespace content {

RenderWidgetHostImpl::RenderWidgetHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view,
                                           bool hidden)
    : process_(process), routing_id_(routing_id), hidden_(hidden) {
  view_ = contents_view ? contents_view->CreateViewForWidget(this) : CreateHeadlessRenderWidgetHostView(this);
  if (!hidden_) view_->Show();
}

RenderWidgetHostImpl::~RenderWidgetHostImpl() = default;

void RenderWidgetHostImpl::WasShown() {
  hidden_ = false;
  view_->Show();
}

void RenderWidgetHostImpl::WasHidden() {
  hidden_ = true;
  view_->Hide();
}

void RenderWidgetHostImpl::Focus() {
  if (view_) view_->Focus();
}

void RenderWidgetHostImpl::Blur() {
  if (view_) view_->Blur();
}

RenderViewHostImpl::RenderViewHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view,
                                       bool hidden)
    : process_(process),
      routing_id_(routing_id),
      widget_(std::make_unique<RenderWidgetHostImpl>(process, routing_id, contents_view, hidden)) {}

RenderViewHostImpl::~RenderViewHostImpl() = default;

}  // namespace content
