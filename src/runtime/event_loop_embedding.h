#pragma once

// Runs the script runtime's event loop beside the thread's task loop without ever blocking the thread on it.
// An embed thread waits until the event loop has something to do (an event on its backend, or its next timer
// due), then posts a task to the main thread that runs the event loop without blocking and hands the turn
// back. A counting semaphore is the turn token, so the two threads never touch the event loop together.
//
// A hand-over costs two thread switches, so it is made only when the loop has to wait. While the loop has
// work ready after a run (immediates, closing handles, an event that came in meanwhile), the run-once task
// runs it again, at most kMaxLoopRunsPerTask times; if there is still work then, it posts itself behind the
// engine tasks queued meanwhile and keeps the turn. Engine tasks thus wait for a bounded number of loop runs.
//
//   runtime::EventLoopEmbedding embedding(uv_default_loop());
//   embedding.SetEnvironment(environment, context);   // the environment's script callbacks run in `context`
//   embedding.RunStartupLoop(stop_requested);         // optional: spin until the application's start-up is done
//   embedding.PrepareEmbedThread();
//   embedding.StartPolling();                         // from here on the thread's task loop drives the event loop
//   ... base::RunLoop().Run() ...
//   embedding.SetEnvironment(nullptr, nullptr);       // before the environment is freed
//
// The event loop's memory is touched on the main thread only: the embed thread waits on the loop's backend
// descriptor (kernel state) with a timeout that the main thread computed before handing over the turn. Script
// code that engine tasks run may start timers or I/O while the embed thread waits; so after every engine task
// other than the run-once task, while the embed thread has the turn, the main thread signals the wake-up
// handle and the wait starts over with what the loop has become.
//
// One thread only (the process's main thread, or a worker's own thread), except where a member says otherwise;
// "main thread" here means that thread. Destroyed there. Destruction ends the embed thread promptly (also from
// inside its wait) and runs the event loop no more: run-once tasks still queued are bound to a weak pointer and
// do nothing.
//
// Where the thread's task loop can wait on a descriptor itself (base::WaitSource), WatchFromTaskLoop takes the
// embed thread's place: the task loop waits on the loop's backend descriptor together with its own queue, with
// the loop's timeout computed right before each wait, and runs the run-once task when the descriptor is
// readable or the timeout has passed, taking turns with the queued tasks. No hand-over, no second thread: the
// loop is touched on the main thread only, the wait always knows what the last task did to the loop, and the
// same bound keeps engine tasks from waiting for more than kMaxLoopRunsPerTask loop runs.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <atomic>
#include <memory>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/sequence_checker.h"
#include "engine/base/task/task_observer.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/wait_source.h"

namespace runtime {

class EventLoopEmbedding : private base::TaskObserver, private base::WaitSource {
 public:
  // `loop` must outlive the embedding.
  explicit EventLoopEmbedding(uv_loop_t* loop);
  EventLoopEmbedding(const EventLoopEmbedding&) = delete;
  EventLoopEmbedding& operator=(const EventLoopEmbedding&) = delete;
  ~EventLoopEmbedding() override;

  // The environment whose loop runs are made in `context`, on the current isolate. `context` is shared with
  // the environment's owner, who empties it when the environment is freed: from then on the run-once task does
  // nothing, like without an environment. Null clears both. Not owned.
  void SetEnvironment(node::Environment* environment, std::shared_ptr<const v8::Global<v8::Context>> context);

  // Starts the embed thread, which waits for its first turn. Once: later calls, and calls after polling has
  // started or after WatchFromTaskLoop, do nothing.
  void PrepareEmbedThread();

  // Instead of PrepareEmbedThread: from StartPolling on, while there is an environment, the thread's task loop
  // waits on the event loop itself.
  // Returns false, and changes nothing, when that loop cannot wait on a descriptor (PrepareEmbedThread is the
  // way then), or when the embed thread or polling has started. Later calls return what the first returned.
  bool WatchFromTaskLoop();

  // Remembers the calling thread's task runner as the one run-once tasks go to, and runs the loop once right
  // here, which gives the embed thread its first turn. Once: later calls do nothing. Without an environment
  // the loop does not run and the embed thread never gets a turn. Script that the caller runs afterwards,
  // before its task loop starts, is seen by the embed thread's wait at the end of the first task.
  void StartPolling();

  // Before polling starts, with an environment set: runs the loop in blocking turns until `should_stop` says
  // so (checked before every turn) or the loop has no work left; in the latter case the thread's ready tasks
  // run before it returns. A turn waits for the loop's next event: whatever makes `should_stop` true from
  // inside a turn should also uv_stop() the loop, so that the turn returns at once.
  void RunStartupLoop(const base::RepeatingCallback<bool()>& should_stop);

  uv_loop_t* loop() const { return loop_; }

  // The most loop runs that one run-once task makes while the loop has work ready; engine tasks posted
  // meanwhile wait for no more runs than this.
  static constexpr int kMaxLoopRunsPerTask = 32;

 protected:
  // Embed thread, holding the turn: blocks until the loop's backend has an event ready, the loop's next timer
  // is due or the wake-up handle is signalled, without running any loop callback. May return early.
  virtual void PollEvents();
  // How long PollEvents may wait at most, in milliseconds; -1 for no limit. Read on the embed thread only.
  int poll_timeout_ms() const { return poll_timeout_ms_; }

 private:
  static void EmbedThreadEntry(void* self);
  // Embed thread.
  void EmbedThreadMain();
  void WakeupMainThread();

  // The run-once task, and the same when it runs as a posted task.
  void RunOnce();
  void RunOnceTask();
  // After a loop run, with the turn: whether the loop could run again without waiting.
  bool HasReadyWork();

  // base::TaskObserver:
  void WillProcessTask() override {}
  void DidProcessTask() override;

  // base::WaitSource, while the thread's task loop watches the event loop:
  int descriptor() const override;
  int NextTimeoutMs() override;
  void Run() override;
  void StopWatching();

  uv_loop_t* const loop_;
  base::SequenceChecker thread_checker_;
  scoped_refptr<base::SingleThreadTaskRunner> main_task_runner_;
  bool polling_started_ = false;
  bool embed_thread_started_ = false;
  // WatchFromTaskLoop succeeded; from StartPolling until the environment goes, the thread's task loop has this
  // as its wait source (`watching_`).
  bool watched_by_task_loop_ = false;
  bool watching_ = false;
  std::atomic<bool> embed_closed_{false};

  // Initialised on the loop by PrepareEmbedThread; freed by its close callback.
  uv_async_t* wakeup_handle_;
  bool wakeup_handle_initialized_ = false;
  uv_thread_t embed_thread_{};
  uv_sem_t embed_semaphore_;
  // The embed thread's own epoll set, holding the loop's backend descriptor.
  int poll_descriptor_ = -1;
  // How long the next wait may last (-1: no limit), written by the main thread before each semaphore post
  // and read by the embed thread after its wait on the semaphore.
  int poll_timeout_ms_ = 0;

  // Main thread: true from the semaphore post of a run-once task until the next run-once task starts, while
  // the embed thread may be waiting on the loop.
  bool embed_thread_has_turn_ = false;
  // Main thread: the task that just ran was the run-once task, whose loop run left the turn up to date.
  bool run_once_task_just_ran_ = false;

  node::Environment* environment_ = nullptr;
  std::shared_ptr<const v8::Global<v8::Context>> context_;
  v8::Isolate* isolate_ = nullptr;

  base::WeakPtrFactory<EventLoopEmbedding> weak_factory_{this};
};

}  // namespace runtime
