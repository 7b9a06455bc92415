#pragma once

// The script isolate of one worker thread: made by Node (so that a Node environment can be made on its
// context) with the scoped microtask policy, as the renderer's own isolate, and registered with Node's
// platform on an event loop of this object's. That loop only carries the platform's tasks for the isolate; it
// runs on the thread's task loop whenever the platform signals it or one of its timers is due, so the
// thread needs no wait of its own.
//
//   web::WorkerIsolate isolate(platform);   // on the worker thread, which has a task loop
//   ... the worker's context on isolate.isolate() ...
//
// Worker thread only: made, used and destroyed there. Destruction unregisters the isolate, lets the platform
// let go of it on the loop, and disposes it; no thread may hold it entered or locked then.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/fd_watcher.h"

namespace web {

class WorkerIsolate {
 public:
  explicit WorkerIsolate(node::MultiIsolatePlatform* platform);
  WorkerIsolate(const WorkerIsolate&) = delete;
  WorkerIsolate& operator=(const WorkerIsolate&) = delete;
  ~WorkerIsolate();

  v8::Isolate* isolate() const { return isolate_; }

 private:
  // Runs what the platform's loop has ready, then waits for its next timer.
  void RunPlatformLoop();

  node::MultiIsolatePlatform* const platform_;
  uv_loop_t loop_{};
  // Keeps the loop alive, so that its timeout counts the platform's timers (which keep no loop alive).
  uv_async_t keep_alive_{};
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<base::FdWatcher> watch_;
  // Invalidated at each run: only the timer task of the last run may run the loop.
  base::WeakPtrFactory<WorkerIsolate> timer_factory_{this};
  base::WeakPtrFactory<WorkerIsolate> weak_factory_{this};
};

}  // namespace web
