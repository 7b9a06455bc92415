#include "engine/base/task/single_thread_task_executor.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/time.h"

namespace base {
namespace internal {

// The executor's queue, and the runner that posts into it. It outlives the executor when others still hold
// the runner; it then rejects every post.
class TaskQueueRunner final : public SingleThreadTaskRunner {
 public:
  TaskQueueRunner() : thread_id_(std::this_thread::get_id()) {}

  bool PostDelayedTask(OnceClosure task, TimeDelta delay) override {
    return Enqueue(std::move(task), delay, /*nestable=*/true);
  }

  bool PostNonNestableDelayedTask(OnceClosure task, TimeDelta delay) override {
    return Enqueue(std::move(task), delay, /*nestable=*/false);
  }

  bool RunsTasksInCurrentSequence() const override { return std::this_thread::get_id() == thread_id_; }

  // The rest runs on the executor's thread.

  bool TakeReadyTask(bool nested, OnceClosure* out) {
    if (!nested && !deferred_non_nestable_.empty()) {
      *out = std::move(deferred_non_nestable_.front().task);
      deferred_non_nestable_.pop_front();
      return true;
    }
    std::lock_guard lock(mutex_);
    TimeTicks now;
    bool now_known = false;
    while (true) {
      bool delayed_ready = false;
      if (!delayed_.empty()) {
        if (!now_known) {
          now = TimeTicks::Now();
          now_known = true;
        }
        delayed_ready = delayed_.front().due <= now;
      }
      PendingTask task;
      if (delayed_ready && (immediate_.empty() || RunsBefore(delayed_.front(), immediate_.front()))) {
        std::pop_heap(delayed_.begin(), delayed_.end(), &RunsAfter);
        task = std::move(delayed_.back());
        delayed_.pop_back();
      } else if (!immediate_.empty()) {
        task = std::move(immediate_.front());
        immediate_.pop_front();
      } else {
        return false;
      }
      if (nested && !task.nestable) {
        deferred_non_nestable_.push_back(std::move(task));
        continue;
      }
      *out = std::move(task.task);
      return true;
    }
  }

  void WaitForWork(bool tasks_allowed) {
    std::unique_lock lock(mutex_);
    while (!wake_pending_) {
      if (tasks_allowed && !immediate_.empty()) break;
      TimeDelta timeout = TimeDelta::Max();
      if (tasks_allowed && !delayed_.empty()) {
        timeout = delayed_.front().due - TimeTicks::Now();
        if (!timeout.is_positive()) break;
      }
      waiting_ = true;
      if (timeout.is_max()) {
        work_posted_.wait(lock);
      } else {
        // Capped so that a far-away due time cannot overflow the clock arithmetic; the loop waits again.
        int64_t us = std::min<int64_t>(timeout.InMicroseconds(), TimeDelta::FromHours(1).InMicroseconds());
        work_posted_.wait_for(lock, std::chrono::microseconds(us));
      }
      waiting_ = false;
    }
    wake_pending_ = false;
  }

  void WakeUp() {
    std::lock_guard lock(mutex_);
    wake_pending_ = true;
    if (waiting_) work_posted_.notify_one();
  }

  // Rejects posts from now on. The queued tasks are handed to the caller, to be destroyed outside the lock:
  // destroying one may post again.
  std::vector<OnceClosure> Close() {
    std::vector<OnceClosure> dropped;
    std::lock_guard lock(mutex_);
    accepting_ = false;
    for (auto* queue : {&immediate_, &deferred_non_nestable_}) {
      for (PendingTask& task : *queue) dropped.push_back(std::move(task.task));
      queue->clear();
    }
    for (PendingTask& task : delayed_) dropped.push_back(std::move(task.task));
    delayed_.clear();
    return dropped;
  }

 private:
  struct PendingTask {
    OnceClosure task;
    TimeTicks due;
    uint64_t sequence = 0;
    bool nestable = true;
  };

  ~TaskQueueRunner() override = default;

  static bool RunsBefore(const PendingTask& a, const PendingTask& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  }
  // The heap's order: its front is the task that runs first.
  static bool RunsAfter(const PendingTask& a, const PendingTask& b) { return RunsBefore(b, a); }

  bool Enqueue(OnceClosure task, TimeDelta delay, bool nestable) {
    DCHECK(task) << "posting a null task";
    {
      std::lock_guard lock(mutex_);
      if (accepting_) {
        PendingTask pending{std::move(task), TimeTicks::Now(), next_sequence_++, nestable};
        if (delay.is_positive()) {
          pending.due += delay;
          delayed_.push_back(std::move(pending));
          std::push_heap(delayed_.begin(), delayed_.end(), &RunsAfter);
        } else {
          immediate_.push_back(std::move(pending));
        }
        if (waiting_) work_posted_.notify_one();
        return true;
      }
    }
    return false;  // `task` is destroyed on return, outside the lock
  }

  const std::thread::id thread_id_;

  std::mutex mutex_;
  std::condition_variable work_posted_;
  std::deque<PendingTask> immediate_;  // due at posting time, so already in run order
  std::vector<PendingTask> delayed_;   // a heap by RunsAfter
  uint64_t next_sequence_ = 0;
  bool accepting_ = true;
  bool waiting_ = false;
  bool wake_pending_ = false;

  // Non-nestable tasks met by a nested loop, for the outermost loop; executor thread only.
  std::deque<PendingTask> deferred_non_nestable_;
};

}  // namespace internal

class SingleThreadTaskExecutor::LoopDelegate final : public RunLoop::Delegate {
 public:
  explicit LoopDelegate(internal::TaskQueueRunner* runner) : runner_(runner) {}

  bool RunOneReadyTask(bool nested) override {
    OnceClosure task;
    if (!runner_->TakeReadyTask(nested, &task)) return false;
    CurrentThread::RunTask(std::move(task));
    return true;
  }

  void WaitForWork(bool tasks_allowed) override { runner_->WaitForWork(tasks_allowed); }

  void WakeUp() override { runner_->WakeUp(); }

 private:
  internal::TaskQueueRunner* const runner_;
};

SingleThreadTaskExecutor::SingleThreadTaskExecutor()
    : runner_(MakeRefCounted<internal::TaskQueueRunner>()),
      delegate_(std::make_unique<LoopDelegate>(runner_.get())),
      default_handle_(std::make_unique<SingleThreadTaskRunner::CurrentDefaultHandle>(runner_)) {}

SingleThreadTaskExecutor::~SingleThreadTaskExecutor() {
  CHECK(runner_->RunsTasksInCurrentSequence()) << "a task executor is destroyed on its own thread";
  // Destroyed while the default runner is still installed: the tasks' destructors may look for it.
  std::vector<OnceClosure> dropped = runner_->Close();
  dropped.clear();
  default_handle_.reset();
  delegate_.reset();
}

scoped_refptr<SingleThreadTaskRunner> SingleThreadTaskExecutor::task_runner() const { return runner_; }

}  // namespace base
