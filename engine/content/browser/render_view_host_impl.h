#pragma once

// The engine's view and widget hosts of a page in one renderer: made when the renderer starts serving the
// page, gone with it.

#include <memory>

#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/render_widget_host_view.h"

namespace content {

class WebContentsView;

class RenderWidgetHostImpl : public RenderWidgetHost {
 public:
  RenderWidgetHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view, bool hidden);
  ~RenderWidgetHostImpl() override;

  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  RenderWidgetHostView* GetView() const override { return view_.get(); }
  void WasShown() override;
  void WasHidden() override;
  bool is_hidden() const override { return hidden_; }
  void Focus() override;
  void Blur() override;

 private:
  RenderProcessHost* const process_;
  const int routing_id_;
  bool hidden_;
  std::unique_ptr<RenderWidgetHostView> view_;
};

class RenderViewHostImpl : public RenderViewHost {
 public:
  RenderViewHostImpl(RenderProcessHost* process, int routing_id, WebContentsView* contents_view, bool hidden);
  ~RenderViewHostImpl() override;

  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override { return routing_id_; }
  RenderWidgetHost* GetWidget() const override { return widget_.get(); }

 private:
  RenderProcessHost* const process_;
  const int routing_id_;
  std::unique_ptr<RenderWidgetHostImpl> widget_;
};

}  // namespace content
