#pragma once

// The thread that owns an isolate's handles, as seen by an object that holds some of them.
//
// Script handles may be touched only on the isolate's own thread. An object that may be handed to another
// thread (a promise to settle, a counted persistent value) records at construction the thread it was made on
// and that thread's task runner, and sends its work back there when asked from anywhere else.

#include <thread>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace binding {

class OwningThread {
 public:
  // Records the calling thread and its current default task runner (none when the thread has no task loop).
  OwningThread();
  OwningThread(const OwningThread&) = default;
  OwningThread& operator=(const OwningThread&) = default;
  ~OwningThread();

  bool IsCurrent() const { return std::this_thread::get_id() == thread_id_; }

  // Runs `task` now when called on the owning thread, otherwise posts it there. Returns false, with the task
  // destroyed unrun where it was given, when it has to be posted but the owning thread has no task loop or
  // its loop has shut down.
  bool RunOrPost(base::OnceClosure task) const;

 private:
  std::thread::id thread_id_;
  scoped_refptr<base::SingleThreadTaskRunner> task_runner_;
};

}  // namespace binding
