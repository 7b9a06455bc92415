#pragma once

// The main process's side of a renderer's widget (a page's main frame has one): its process and routing id,
// its view, shown or hidden. It lives only while its renderer does.

namespace content {

class RenderProcessHost;
class RenderWidgetHostView;

class RenderWidgetHost {
 public:
  virtual ~RenderWidgetHost() = default;

  virtual RenderProcessHost* GetProcess() const = 0;
  virtual int GetRoutingID() const = 0;
  // Null when the renderer has gone.
  virtual RenderWidgetHostView* GetView() const = 0;
  virtual void WasShown() = 0;
  virtual void WasHidden() = 0;
  virtual bool is_hidden() const = 0;
  // Gives the keyboard focus to the widget's view, or takes it away; nothing without a view.
  virtual void Focus() = 0;
  virtual void Blur() = 0;
};

}  // namespace content
