#pragma once

// Sees every task that runs on a thread, whichever runner posted it. Register through
// base::CurrentThread::AddTaskObserver (engine/base/task/current_thread.h).

namespace base {

class TaskObserver {
 public:
  // Right before a task runs on the observer's thread.
  virtual void WillProcessTask() = 0;
  // Right after it ran, once per task. The observer may remove itself (or others) here.
  virtual void DidProcessTask() = 0;

 protected:
  virtual ~TaskObserver() = default;
};

}  // namespace base
