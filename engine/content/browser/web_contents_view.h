#pragma once

// How a page shows: the view each of its renderers' widgets gets. A page made without one shows nowhere
// (headless views, CreateHeadlessRenderWidgetHostView).

#include <memory>

namespace content {

class RenderWidgetHost;
class RenderWidgetHostView;

class WebContentsView {
 public:
  virtual ~WebContentsView() = default;
  virtual std::unique_ptr<RenderWidgetHostView> CreateViewForWidget(RenderWidgetHost* render_widget_host) = 0;
};

}  // namespace content
