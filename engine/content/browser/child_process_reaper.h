#pragma once

// The one thread that waits for the engine's child processes to end. It holds a pid file descriptor per
// child, waits on all of them with epoll, reaps each child as it ends and posts how it ended to the sequence
// that started watching it: the main process never waits for a child.
//
//   const uint64_t watch = ChildProcessReaper::Get().Watch(pid, base::BindOnce(&Host::OnChildEnded, weak));
//   ChildProcessReaper::Get().Terminate(watch, /*exit_code=*/0);  // reported as killed, with code 0
//
// Ending a child goes only through its pid file descriptor, so a reused process id is never hit, and is
// refused once the child's end has been reaped. A child that was asked to end and ignores it is ended by force
// after a grace period.

#include <cstdint>

#include "engine/base/functional/callback.h"
#include "engine/base/process/process.h"
#include "engine/base/time.h"
#include "engine/content/browser/child_process_termination_info.h"

namespace content {

class ChildProcessReaper {
 public:
  using EndCallback = base::OnceCallback<void(const ChildProcessTerminationInfo&)>;

  // How long a child that was asked to end may take before it is ended by force.
  static constexpr base::TimeDelta kGracePeriod = base::TimeDelta::FromMilliseconds(2000);

  static ChildProcessReaper& Get();

  // `pid` is a child of this process that nobody else reaps. `on_end` is posted to the calling sequence once
  // the child has ended. Returns the watch's id (0 when the child is already gone from the system: `on_end` is
  // then posted at once with the launch-failed status).
  uint64_t Watch(base::ProcessId pid, EndCallback on_end);

  // Ends the child by force now; its end is reported with `exit_code` and the killed status. False when its
  // end has already been reaped, or the watch is unknown.
  bool Terminate(uint64_t watch, int32_t exit_code);

  // Asks the child to end (SIGTERM) and ends it by force once the grace period is over. `on_end` replaces the
  // watch's callback (a null one: nobody is told). Returns at once.
  void EndWithGrace(uint64_t watch, EndCallback on_end);

  ChildProcessReaper(const ChildProcessReaper&) = delete;
  ChildProcessReaper& operator=(const ChildProcessReaper&) = delete;

 private:
  class Core;
  ChildProcessReaper();

  Core* const core_;
};

}  // namespace content
