#pragma once

// The main process's side of a page in one renderer process: its widget and its process. It lives only
// while its renderer does; a new renderer gets a new one.

namespace content {

class RenderProcessHost;
class RenderWidgetHost;

class RenderViewHost {
 public:
  virtual ~RenderViewHost() = default;

  virtual RenderProcessHost* GetProcess() const = 0;
  virtual int GetRoutingID() const = 0;
  virtual RenderWidgetHost* GetWidget() const = 0;
};

}  // namespace content
