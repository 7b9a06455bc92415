#pragma once

// The current thread's task observers, and the one place where a thread's tasks run.
//
// Every task runner that runs tasks on a thread (the task executor, or another loop driving the thread)
// runs each task through CurrentThread::RunTask, so that the thread's observers see all of them.

#include "engine/base/functional/callback.h"
#include "engine/base/task/task_observer.h"

namespace base {

class CurrentThread {
 public:
  CurrentThread() = delete;

  // Observers belong to the calling thread and see only its tasks. Not owned; remove before destroying.
  // Added during a notification, an observer is first called for the next task.
  static void AddTaskObserver(TaskObserver* observer);
  static void RemoveTaskObserver(TaskObserver* observer);

  // Runs `task` between the observers' WillProcessTask and DidProcessTask.
  static void RunTask(OnceClosure task);
};

}  // namespace base
