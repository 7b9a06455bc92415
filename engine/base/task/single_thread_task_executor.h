#pragma once

// The task loop of a thread: a queue that any thread may post to, drained by RunLoop on the thread that
// created the executor. While it lives, its runner is the thread's current default runner.
//
//   base::SingleThreadTaskExecutor executor;          // e.g. at the top of main()
//   executor.task_runner()->PostTask(...);
//   base::RunLoop().Run();
//
// Order: tasks run by due time (posting time for undelayed ones), ties in posting order. Destroying the
// executor destroys, unrun, every task still queued; posts from then on return false.

#include <memory>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"

namespace base {

namespace internal {
class TaskQueueRunner;
}

class SingleThreadTaskExecutor {
 public:
  SingleThreadTaskExecutor();
  SingleThreadTaskExecutor(const SingleThreadTaskExecutor&) = delete;
  SingleThreadTaskExecutor& operator=(const SingleThreadTaskExecutor&) = delete;
  ~SingleThreadTaskExecutor();

  scoped_refptr<SingleThreadTaskRunner> task_runner() const;

  // Tests: what the loop's waits on its descriptors did (see wait_poll_policy.h).
  struct WaitCountsForTesting {
    int polled = 0;               // waits that polled before they would block
    int found_while_polling = 0;  // of those, the ones whose poll found work
    int blocked = 0;              // waits that blocked, after a poll or at once
  };
  WaitCountsForTesting GetWaitCountsForTesting() const;
  // Tests: other bounds for the poll before a wait blocks, and a closure that the loop's thread runs whenever
  // a wait begins to poll, before its first look.
  void SetWaitPollingForTesting(TimeDelta poll_bound, TimeDelta conversation_gap, RepeatingClosure on_poll);

 private:
  class LoopDelegate;

  scoped_refptr<internal::TaskQueueRunner> runner_;
  std::unique_ptr<LoopDelegate> delegate_;
  std::unique_ptr<SingleThreadTaskRunner::CurrentDefaultHandle> default_handle_;
};

}  // namespace base
