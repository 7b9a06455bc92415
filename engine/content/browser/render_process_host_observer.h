#pragma once

#include "engine/base/checked_observer.h"
#include "engine/content/browser/child_process_termination_info.h"

namespace content {

class RenderProcessHost;

// Told about a renderer process on the UI thread, each time from a task of its own.
class RenderProcessHostObserver : public base::CheckedObserver {
 public:
  // The process has been launched.
  virtual void OnProcessReady(RenderProcessHost* host) {}
  // The process has ended, or could not be launched.
  virtual void OnProcessExited(RenderProcessHost* host, const ChildProcessTerminationInfo& info) {}
  // The host is being destroyed; observers still registered should remove themselves.
  virtual void OnProcessHostDestroyed(RenderProcessHost* host) {}
};

}  // namespace content
