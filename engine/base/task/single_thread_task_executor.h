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

#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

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

 private:
  class LoopDelegate;

  scoped_refptr<internal::TaskQueueRunner> runner_;
  std::unique_ptr<LoopDelegate> delegate_;
  std::unique_ptr<SingleThreadTaskRunner::CurrentDefaultHandle> default_handle_;
};

}  // namespace base
