#include "engine/base/task/single_thread_task_executor.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/descriptor_watch_set.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/wait_poll_policy.h"
#include "engine/base/task/wait_source.h"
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

  // Around a wait of the loop's thread on its epoll set, which holds the wake-up descriptor: like WaitForWork
  // with tasks allowed, but the caller waits. Returns false, and the caller must not wait, when a task is ready
  // or a wake-up is pending; else narrows `*timeout` to the next delayed task's due time, and until
  // EndDescriptorWait a post or a wake-up makes the wake-up descriptor readable.
  bool BeginDescriptorWait(TimeDelta* timeout) {
    std::lock_guard lock(mutex_);
    if (wake_pending_ || !immediate_.empty()) {
      wake_pending_ = false;
      return false;
    }
    if (!delayed_.empty()) {
      TimeDelta until_due = delayed_.front().due - TimeTicks::Now();
      if (!until_due.is_positive()) return false;
      *timeout = std::min(*timeout, until_due);
    }
    waiting_ = true;
    waiting_on_descriptors_ = true;
    return true;
  }

  void EndDescriptorWait() {
    std::lock_guard lock(mutex_);
    waiting_ = false;
    waiting_on_descriptors_ = false;
    if (wake_written_) {
      uint64_t count;
      CHECK_EQ(RetryOnInterrupt([&] { return read(wake_descriptor_, &count, sizeof(count)); }),
               static_cast<ssize_t>(sizeof(count)));
      wake_written_ = false;
    }
    wake_pending_ = false;
  }

  bool HasQueuedTasks() {
    std::lock_guard lock(mutex_);
    return !immediate_.empty() || !deferred_non_nestable_.empty() ||
           (!delayed_.empty() && delayed_.front().due <= TimeTicks::Now());
  }

  // The descriptor that a post or a wake-up makes readable during a descriptor wait; made on the
  // first call, kept by the queue.
  int WakeUpDescriptor() {
    std::lock_guard lock(mutex_);
    if (wake_descriptor_ < 0) {
      wake_descriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (wake_descriptor_ < 0) PLOG(FATAL) << "no wake-up descriptor for the task loop";
    }
    return wake_descriptor_;
  }

  void WakeUp() {
    std::lock_guard lock(mutex_);
    wake_pending_ = true;
    WakeWaiterLocked();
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

  ~TaskQueueRunner() override {
    if (wake_descriptor_ >= 0) close(wake_descriptor_);
  }

  void WakeWaiterLocked() {
    if (!waiting_) return;
    if (!waiting_on_descriptors_) {
      work_posted_.notify_one();
    } else if (!wake_written_) {
      const uint64_t one = 1;
      CHECK_EQ(RetryOnInterrupt([&] { return write(wake_descriptor_, &one, sizeof(one)); }),
               static_cast<ssize_t>(sizeof(one)));
      wake_written_ = true;
    }
  }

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
        WakeWaiterLocked();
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
  // The waiter is in a descriptor wait: wake it through the descriptor, once per wait.
  bool waiting_on_descriptors_ = false;
  bool wake_written_ = false;
  int wake_descriptor_ = -1;
  bool wake_pending_ = false;

  // Non-nestable tasks met by a nested loop, for the outermost loop; executor thread only.
  std::deque<PendingTask> deferred_non_nestable_;
};

}  // namespace internal

// The loop waits on one epoll set, the watch set's: the watched descriptors, the queue's wake-up descriptor and
// the wait source's descriptor. A busy loop does not look at it before every task: it looks every few tasks,
// and when it is about to block or to count as idle, so that a task costs no system call of the loop's own. A
// loop in a quick exchange with a peer (its last wait ended by work soon) polls the set for a short while before
// it blocks, since the peer's answer usually comes sooner than a blocked thread is woken.
class SingleThreadTaskExecutor::LoopDelegate final : public RunLoop::Delegate {
 public:
  explicit LoopDelegate(internal::TaskQueueRunner* runner) : runner_(runner) {}
  ~LoopDelegate() override {
    // Watches may outlive the loop; their set stops doing anything now.
    if (watch_set_) watch_set_->Close();
  }

  bool RunOneReadyTask(bool nested) override {
    // A loop that never runs dry still hears of its descriptors and its source's.
    if ((source_ || HasWatches()) && ++tasks_since_descriptor_check_ >= kTasksBetweenDescriptorChecks) {
      CheckDescriptors();
    }
    // The source and the queue take turns while both have work: after a run of the source, the tasks queued
    // by then go first, and a turn marker posted behind them gives the source its next turn.
    if (source_turn_ && RunSourceIfDue()) return true;
    if (RunQueuedTask(nested)) return true;
    // Nothing queued: no task waits for the source.
    return RunSourceIfDue();
  }

  bool RunTaskBeforeIdle(bool nested) override {
    // The descriptors that became ready meanwhile get their callbacks (and a ready source its run) before the
    // loop counts as idle; once those have run and the queue is dry again, it is idle, even if a descriptor is
    // ready once more (one that is always writable must not keep RunUntilIdle from returning).
    if (!source_ && !HasWatches()) return false;
    if (looked_before_idle_) {
      looked_before_idle_ = false;
      return false;
    }
    CheckDescriptors();
    looked_before_idle_ = RunSourceIfDue() || RunQueuedTask(nested);
    return looked_before_idle_;
  }

  void WaitForWork(bool tasks_allowed) override {
    tasks_since_descriptor_check_ = 0;
    looked_before_idle_ = false;
    // A loop nested in the source's run waits without the source, but still on the watched descriptors.
    const bool with_source = source_ && tasks_allowed && !source_running_;
    const bool with_watches = tasks_allowed && HasWatches();
    if (!with_source && !with_watches) {
      runner_->WaitForWork(tasks_allowed);
      return;
    }
    TimeDelta timeout = TimeDelta::Max();
    if (with_source) {
      const int timeout_ms = source_->NextTimeoutMs();
      if (timeout_ms == 0) return;
      if (timeout_ms > 0) timeout = TimeDelta::FromMilliseconds(timeout_ms);
    }
    epoll_event events[kEventsPerWait];
    NoteReadyEvents(events, WaitOnDescriptors(timeout, events));
  }

  void WakeUp() override { runner_->WakeUp(); }

  const WaitCountsForTesting& wait_counts() const { return wait_counts_; }
  void SetWaitPollingForTesting(TimeDelta poll_bound, TimeDelta conversation_gap, RepeatingClosure on_poll) {
    poll_policy_ = internal::WaitPollPolicy(poll_bound, conversation_gap);
    on_poll_for_testing_ = std::move(on_poll);
  }

  bool SetWaitSource(WaitSource* source) override {
    source_ = source;
    source_ready_ = false;
    if (!source_ && !watch_set_) return true;
    EnsureWatchSet()->SetWaitSourceDescriptor(source_ ? source_->descriptor() : -1);
    return true;
  }

  scoped_refptr<internal::DescriptorWatchSet> DescriptorWatchSetFor(const SequencedTaskRunner& runner) override {
    if (&runner != runner_) return nullptr;
    return EnsureWatchSet();
  }

 private:
  static constexpr int kEventsPerWait = 64;
  // How many tasks in a row may run before the descriptors are looked at without waiting.
  static constexpr int kTasksBetweenDescriptorChecks = 16;

  const scoped_refptr<internal::DescriptorWatchSet>& EnsureWatchSet() {
    if (!watch_set_) {
      watch_set_ = MakeRefCounted<internal::DescriptorWatchSet>(scoped_refptr<SequencedTaskRunner>(runner_));
      watch_set_->AddWakeUpDescriptor(runner_->WakeUpDescriptor());
    }
    return watch_set_;
  }

  bool HasWatches() const { return watch_set_ && !watch_set_->empty(); }

  // Posts the callbacks of the watched descriptors that `events` report, and notes a ready source (whose
  // descriptor is not watched again until the source has run).
  void NoteReadyEvents(const epoll_event* events, int count) {
    bool source_reported = false;
    watch_set_->PostReadyEvents(events, count, &source_reported);
    if (source_reported && source_) source_ready_ = true;
  }

  // Waits on the epoll set for work or for at most `timeout`; polls it first while the loop is in an exchange
  // (wait_poll_policy.h), never past `timeout` or a delayed task's due time. Returns how many of `events` it
  // filled.
  int WaitOnDescriptors(TimeDelta timeout, epoll_event* events) {
    if (!runner_->BeginDescriptorWait(&timeout)) return 0;
    const TimeTicks start = TimeTicks::Now();
    const TimeDelta poll = std::min(poll_policy_.NextPoll(), timeout);
    internal::WaitPollPolicy::Wait wait;
    int count = 0;
    if (poll.is_positive()) {
      wait.polled = true;
      ++wait_counts_.polled;
      if (on_poll_for_testing_) on_poll_for_testing_.Run();
      const TimeTicks poll_end = start + poll;
      do {
        count = epoll_wait(watch_set_->descriptor(), events, kEventsPerWait, 0);
      } while (count == 0 && TimeTicks::Now() < poll_end);
      wait.found_while_polling = count > 0;
      if (wait.found_while_polling) ++wait_counts_.found_while_polling;
    }
    if (count == 0) {
      const TimeDelta left = timeout - (TimeTicks::Now() - start);
      // A poll that ran into the deadline does not block.
      if (left.is_positive() || !wait.polled) {
        ++wait_counts_.blocked;
        count = epoll_wait(watch_set_->descriptor(), events, kEventsPerWait, TimeoutMs(left));
      }
    }
    if (count < 0 && errno != EINTR) PLOG(FATAL) << "waiting for tasks and descriptors failed";
    runner_->EndDescriptorWait();
    wait.ended_by_work = count > 0;
    wait.waited = TimeTicks::Now() - start;
    poll_policy_.DidWait(wait);
    return std::max(count, 0);
  }

  // epoll's timeout for a wait of at most `timeout`: -1 for none, else rounded up, so that the wait does not
  // end just before a task is due, and capped so that a far-away due time cannot overflow the clock arithmetic
  // (the loop waits again).
  static int TimeoutMs(TimeDelta timeout) {
    if (timeout.is_max()) return -1;
    if (!timeout.is_positive()) return 0;
    return static_cast<int>(std::min<int64_t>((timeout.InMicroseconds() + 999) / 1000, 3'600'000));
  }

  // Looks at the descriptors without waiting.
  void CheckDescriptors() {
    tasks_since_descriptor_check_ = 0;
    epoll_event events[kEventsPerWait];
    const int count = RetryOnInterrupt([&] { return epoll_wait(watch_set_->descriptor(), events, kEventsPerWait, 0); });
    if (count < 0) PLOG(FATAL) << "looking at the watched descriptors failed";
    NoteReadyEvents(events, count);
  }

  bool RunQueuedTask(bool nested) {
    OnceClosure task;
    if (!runner_->TakeReadyTask(nested, &task)) return false;
    CurrentThread::RunTask(std::move(task));
    return true;
  }

  bool RunSourceIfDue() {
    if (!source_ || source_running_) return false;
    if (!source_ready_ && source_->NextTimeoutMs() != 0) return false;
    const bool was_reported = source_ready_;
    source_ready_ = false;
    WaitSource* const source = source_;
    source_running_ = true;
    CurrentThread::RunTask(BindOnce(&WaitSource::Run, Unretained(source)));
    source_running_ = false;
    // Watched again now that it has run, unless the run replaced or removed it (which watches afresh).
    if (was_reported && source_ == source) watch_set_->RearmWaitSource();
    const uint64_t turn = ++source_turns_;
    source_turn_ = !runner_->HasQueuedTasks();
    if (!source_turn_) {
      runner_->PostTask(BindOnce(
          [](LoopDelegate* delegate, uint64_t turn) {
            // A marker of an earlier turn, overtaken by a run with the queue empty, changes nothing.
            if (turn == delegate->source_turns_) delegate->source_turn_ = true;
          },
          Unretained(this), turn));
    }
    return true;
  }

  internal::TaskQueueRunner* const runner_;
  WaitSource* source_ = nullptr;
  bool source_running_ = false;
  // A wait or a look reported the source's descriptor readable; it is not watched again until the source ran.
  bool source_ready_ = false;
  // Whether the source may run before the next queued task; runs of the source counted, to know the turn
  // marker of the last one.
  bool source_turn_ = true;
  uint64_t source_turns_ = 0;
  // The descriptors that FdWatcher watches from this loop, with the loop's own; made for the first watch or
  // source.
  scoped_refptr<internal::DescriptorWatchSet> watch_set_;
  int tasks_since_descriptor_check_ = 0;
  internal::WaitPollPolicy poll_policy_;
  WaitCountsForTesting wait_counts_;
  RepeatingClosure on_poll_for_testing_;
  // The queue ran dry and the descriptors were looked at; what that found runs before the loop is idle.
  bool looked_before_idle_ = false;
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

SingleThreadTaskExecutor::WaitCountsForTesting SingleThreadTaskExecutor::GetWaitCountsForTesting() const {
  return delegate_->wait_counts();
}

void SingleThreadTaskExecutor::SetWaitPollingForTesting(TimeDelta poll_bound, TimeDelta conversation_gap,
                                                        RepeatingClosure on_poll) {
  delegate_->SetWaitPollingForTesting(poll_bound, conversation_gap, std::move(on_poll));
}

}  // namespace base
