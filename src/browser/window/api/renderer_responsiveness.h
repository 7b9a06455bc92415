#pragma once

// When a browser window tells its script that its page stopped answering: a renderer that hangs is reported
// only when it has not answered again within kRendererGrace, and a close that the page holds up only after
// kCloseGrace. One report is pending at most; a later request neither replaces nor moves it. The report runs
// from a delayed task on the current thread's task runner, and never once the tracker is gone or cancelled.
//
//   RendererResponsiveness responsiveness(delegate);
//   responsiveness.OnRendererUnresponsive();   // the unresponsive report in 50 ms ...
//   responsiveness.OnRendererResponsive();     // ... cancelled; the responsive report at once
//
// Main thread only.

#include "engine/base/functional/cancelable_callback.h"
#include "engine/base/time.h"

namespace api {

class RendererResponsiveness {
 public:
  class Delegate {
   public:
    virtual void OnUnresponsive() = 0;
    virtual void OnResponsive() = 0;

   protected:
    virtual ~Delegate() = default;
  };

  static constexpr base::TimeDelta kRendererGrace = base::TimeDelta::FromMilliseconds(50);
  static constexpr base::TimeDelta kCloseGrace = base::TimeDelta::FromMilliseconds(5000);

  // `delegate` outlives the tracker.
  explicit RendererResponsiveness(Delegate* delegate) : delegate_(delegate) {}
  RendererResponsiveness(const RendererResponsiveness&) = delete;
  RendererResponsiveness& operator=(const RendererResponsiveness&) = delete;

  void OnRendererUnresponsive() { Schedule(kRendererGrace); }
  // Cancels a pending report, then reports the renderer responsive (also when nothing was pending).
  void OnRendererResponsive();
  // The user asked to close the window and the page now runs its unload handlers.
  void OnCloseRequested() { Schedule(kCloseGrace); }
  // Nothing will be reported (the window closed, or the page let its close be cancelled).
  void Cancel() { pending_.Cancel(); }
  bool IsPending() const { return !pending_.IsCancelled(); }

 private:
  void Schedule(base::TimeDelta delay);
  void Fire();

  Delegate* const delegate_;
  base::CancelableOnceClosure pending_;
};

}  // namespace api
