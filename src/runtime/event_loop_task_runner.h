#pragma once

// The thread's default task runner when the script runtime's event loop is the only loop of the thread (the
// plain script-runtime road). Every task becomes a one-shot timer of the loop, so engine tasks and script
// callbacks take turns in the loop's own order.
//
//   auto runner = base::MakeRefCounted<runtime::EventLoopTaskRunner>(uv_default_loop());
//   base::SingleThreadTaskRunner::CurrentDefaultHandle handle(runner);
//   ...                                    // run the loop
//   runner->Shutdown();                    // drops what is still pending
//
// Order: by due time on the loop's millisecond clock (a delay is truncated to whole milliseconds, so 1,999 us
// waits 1 ms), ties in posting order. Even a zero delay never runs inside the post: the task waits for the
// loop's next timer phase. A negative delay counts as zero; TimeDelta::Max() never becomes due and does not
// keep the loop alive. A pending task keeps the loop alive, as a script timer does.
//
// Other threads may post too. Their tasks wait in a locked queue, and a wake-up of the loop turns them into
// timers on the loop's thread (the delay counted from the post); tasks of one posting thread keep their
// order. Such a task keeps the loop alive only from the moment it has become a timer: whoever waits for a
// reply from another thread must keep the loop alive until it arrives, with a KeepAlive:
//
//   auto keep_alive = EventLoopTaskRunner::KeepCurrentLoopAlive();   // empty on a thread without one
//   base::ThreadPool::PostTaskAndReply({base::MayBlock()}, std::move(work),
//                                      base::BindOnce([](EventLoopTaskRunner::KeepAlive) { ... },
//                                                     std::move(keep_alive)));
//
// Nested run loops: while the runner lives it is its thread's base::RunLoop delegate, so base::RunLoop works
// on the thread (the thread must have no task executor of its own). A RunLoop runs this runner's ready tasks
// only, never the event loop itself, which must not be re-entered from its callbacks: script callbacks and I/O
// wait for the event loop, and so do non-nestable tasks (the event loop is the thread's outermost loop).
//
// Lifetime: created and shut down on the loop's thread. Shutdown drops every pending task unrun and closes
// the runner's loop handles, which the loop frees on its next turn (run it once more, e.g. with
// UV_RUN_NOWAIT, when no turn follows). Posts from then on return false. When the last reference goes on the
// loop's thread, the destructor shuts down; elsewhere the runner must have been shut down before.

#include <uv.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/functional/callback.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"

namespace runtime {

class EventLoopTaskRunner final : public base::SingleThreadTaskRunner {
 public:
  // Keeps the runner's loop alive while held. Move-only; may be destroyed on any thread (off the loop's
  // thread the release is posted to it). A runner that has shut down is no longer kept.
  class KeepAlive {
   public:
    KeepAlive() = default;
    KeepAlive(KeepAlive&& other) noexcept = default;
    KeepAlive& operator=(KeepAlive&& other) noexcept;
    ~KeepAlive();

    bool holds_loop() const { return runner_ != nullptr; }

   private:
    friend class EventLoopTaskRunner;
    explicit KeepAlive(scoped_refptr<EventLoopTaskRunner> runner);
    void Release();

    scoped_refptr<EventLoopTaskRunner> runner_;
  };

  // On the thread that runs `loop`, which must outlive the runner's shutdown.
  explicit EventLoopTaskRunner(uv_loop_t* loop);
  EventLoopTaskRunner(const EventLoopTaskRunner&) = delete;
  EventLoopTaskRunner& operator=(const EventLoopTaskRunner&) = delete;

  bool PostDelayedTask(base::OnceClosure task, base::TimeDelta delay) override;
  bool PostNonNestableDelayedTask(base::OnceClosure task, base::TimeDelta delay) override;
  // True on the loop's thread only.
  bool RunsTasksInCurrentSequence() const override;

  // On the loop's thread, while no base::RunLoop runs there. Idempotent.
  void Shutdown();

  // On the loop's thread. Empty once shut down.
  KeepAlive KeepLoopAlive();
  // The event-loop runner created on this thread and not yet shut down, kept: empty when there is none (a
  // thread whose outermost loop is a task executor's does not end by running out of work).
  static KeepAlive KeepCurrentLoopAlive();

 private:
  struct PendingTask;
  struct IncomingTask;
  class NestedLoopDelegate;

  // Due time on the loop's clock, then posting order: the order in which the loop fires its timers.
  using TaskKey = std::pair<uint64_t, uint64_t>;

  ~EventLoopTaskRunner() override;

  bool Post(base::OnceClosure task, base::TimeDelta delay, bool nestable);
  // Loop thread: makes `task` a timer of the loop.
  void AddTimer(base::OnceClosure task, base::TimeDelta delay, bool nestable);
  // Loop thread: turns the tasks posted from other threads into timers.
  void TakeIncomingTasks();
  // Loop thread: unlinks the task, closes its timer and runs it.
  void RunPendingTask(PendingTask* pending);
  // Loop thread: runs the earliest task that is due (skipping non-nestable ones when `nested`), if any.
  bool RunOneReadyTask(bool nested);
  // Loop thread: blocks until a task may be due or WakeUpNestedLoop is called.
  void WaitForWork(bool tasks_allowed, bool nested);
  // Any thread.
  void WakeUpNestedLoop();

  static void OnTimer(uv_timer_t* timer);
  static void OnWakeUp(uv_async_t* async);
  static void CloseTimer(PendingTask* pending);
  // Loop thread.
  void ReleaseKeepAlive();

  uv_loop_t* const loop_;
  const std::thread::id loop_thread_;

  // Loop thread only.
  std::map<TaskKey, PendingTask*> pending_;
  uint64_t next_sequence_ = 0;
  bool closed_ = false;
  std::unique_ptr<NestedLoopDelegate> nested_loop_delegate_;
  // While positive the wake-up handle is referenced, which keeps the loop running.
  int keep_alive_count_ = 0;

  // Shared with posting threads.
  std::mutex mutex_;
  std::condition_variable work_available_;
  std::deque<IncomingTask> incoming_;  // guarded by mutex_
  bool shut_down_ = false;             // guarded by mutex_
  bool wake_up_pending_ = false;       // guarded by mutex_
  uv_async_t* wake_up_;                // sent to under mutex_ while !shut_down_; closed by Shutdown
};

}  // namespace runtime
