#pragma once

// A named thread running its own task executor, e.g. the engine's UI and IO threads.
//
//   base::Thread io("IoThread");
//   io.Start();
//   io.task_runner()->PostTask(...);
//   io.Stop();   // also done by the destructor
//
// Stop lets the thread run every task posted before the Stop call that is due by then (they are queued ahead
// of the stop request), then ends it. Delayed tasks not yet due, and tasks posted after Stop, are destroyed
// unrun, on the thread itself when they reach it in time.

#include <future>
#include <string>
#include <thread>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace base {

class Thread {
 public:
  explicit Thread(std::string name);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  // Returns once task_runner() can be used. Stops the process when the thread cannot be created.
  void Start();
  // Blocks until the thread has ended. Does nothing when not running. Not callable on the thread itself.
  void Stop();

  bool IsRunning() const { return thread_.joinable(); }
  // Null while the thread is not running.
  const scoped_refptr<SingleThreadTaskRunner>& task_runner() const { return task_runner_; }
  const std::string& thread_name() const { return name_; }

 private:
  void ThreadMain(std::promise<scoped_refptr<SingleThreadTaskRunner>>* started);

  const std::string name_;
  std::thread thread_;
  scoped_refptr<SingleThreadTaskRunner> task_runner_;
  RepeatingClosure quit_;
};

}  // namespace base
