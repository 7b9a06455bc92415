#pragma once

// The process-wide observers of the engine's child processes other than renderers (utility, GPU and the
// other child types; renderers have RenderProcessHostObserver). Every notification reaches them on the UI
// thread in a task of its own, never from inside a call into a host, whichever thread the host lives on.
//
// A launched child ends in exactly one of three notifications: disconnected when it exited with code 0 or
// its host ended it (by going while the child ran); killed when a signal from outside ended it (SIGKILL,
// SIGTERM, or another of the engine's "killed" statuses); crashed for any other end (another signal, or a
// non-zero exit code). A child that could not be launched was never connected: observers hear nothing.

#include "engine/base/checked_observer.h"
#include "engine/content/browser/child_process_data.h"
#include "engine/content/browser/child_process_termination_info.h"

namespace content {

class BrowserChildProcessObserver : public base::CheckedObserver {
 public:
  // UI thread. Entries are weak: an observer destroyed while registered is skipped.
  static void Add(BrowserChildProcessObserver* observer);
  static void Remove(BrowserChildProcessObserver* observer);

  // The child has been launched; `data.process` is its handle.
  virtual void OnChildProcessLaunchedAndConnected(const ChildProcessData& data) {}
  virtual void OnChildProcessDisconnected(const ChildProcessData& data) {}
  virtual void OnChildProcessCrashed(const ChildProcessData& data, const ChildProcessTerminationInfo& info) {}
  virtual void OnChildProcessKilled(const ChildProcessData& data, const ChildProcessTerminationInfo& info) {}

 protected:
  ~BrowserChildProcessObserver() override = default;

 private:
  friend class BrowserChildProcessHost;

  enum class Notification { kLaunchedAndConnected, kDisconnected, kCrashed, kKilled };

  // Posts `notification` about `data` to the UI thread; dropped when the UI thread has gone.
  static void Post(Notification notification, ChildProcessData data, const ChildProcessTerminationInfo& info = {});
  static void Dispatch(Notification notification, const ChildProcessData& data,
                       const ChildProcessTerminationInfo& info);
};

}  // namespace content
