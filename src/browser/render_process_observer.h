#pragma once

#include "engine/base/checked_observer.h"

namespace base {
class CommandLine;
}

namespace content {
class RenderFrameHost;
class RenderProcessHost;
struct ChildProcessTerminationInfo;
struct OpenWindowRequest;
}  // namespace content

namespace browser {

// Hears about the application's renderer processes from the browser client, which watches every renderer
// host: a renderer about to launch (whose command line the observer may add switches to), ready, and exited;
// and a frame of a renderer asking for a window.
// The process's root object keeps the list; its entries are weak: an observer destroyed while registered is
// skipped. Main thread only.
class RenderProcessObserver : public base::CheckedObserver {
 public:
  // Called while the engine completes the command line of a renderer it is about to launch.
  virtual void AddRendererSwitches(base::CommandLine* command_line) {}
  virtual void OnRenderProcessReady(content::RenderProcessHost* host) {}
  virtual void OnRenderProcessExited(content::RenderProcessHost* host,
                                     const content::ChildProcessTerminationInfo& info) {}
  // A frame asked for a window that its page may open.
  virtual void OnOpenWindowRequest(content::RenderFrameHost* opener, const content::OpenWindowRequest& request) {}

 protected:
  ~RenderProcessObserver() override = default;
};

}  // namespace browser
