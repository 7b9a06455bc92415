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
  // Has the renderer report the size its document would like; the renderer takes one request per view.
  virtual void EnablePreferredSizeMode() = 0;
  virtual int preferred_size_mode_requests() const = 0;
};

}  // namespace content
