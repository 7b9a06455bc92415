#include "src/runtime/event_loop_task_runner.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task/current_thread.h"
#include "engine/base/task/run_loop.h"

namespace runtime {
namespace {

constexpr uint64_t kNeverDue = std::numeric_limits<uint64_t>::max();

// Whole milliseconds, truncated: the loop's clock has no finer grain, and rounding up would let a task
// overtake one posted earlier with a slightly longer delay in the same millisecond.
uint64_t TimeoutFromDelay(base::TimeDelta delay) {
  if (!delay.is_positive()) return 0;
  return static_cast<uint64_t>(delay.InMicroseconds() / 1000);
}

// A nested wait wakes at least this often, so that a far-off due time never overflows the clock arithmetic.
constexpr uint64_t kLongestNestedWaitMs = 60 * 60 * 1000;

// The runner made on this thread, until it shuts down.
thread_local EventLoopTaskRunner* t_current_runner = nullptr;

}  // namespace

// One pending task and the timer that runs it. The timer's data word points here; the record is freed by the
// timer's close callback, since the loop still owns the handle until then.
struct EventLoopTaskRunner::PendingTask {
  uv_timer_t timer;
  EventLoopTaskRunner* runner;
  TaskKey key;
  bool nestable;
  base::OnceClosure task;
};

// A task posted from another thread, waiting for the loop's thread.
struct EventLoopTaskRunner::IncomingTask {
  base::OnceClosure task;
  base::TimeDelta delay;
  base::TimeTicks posted;
  bool nestable;
};

class EventLoopTaskRunner::NestedLoopDelegate final : public base::RunLoop::Delegate {
 public:
  explicit NestedLoopDelegate(EventLoopTaskRunner* runner) : runner_(runner) {}

  // Every RunLoop on the thread counts as nested: the event loop is the thread's outermost loop, and only it
  // runs non-nestable tasks.
  bool RunOneReadyTask(bool /*nested*/) override { return runner_->RunOneReadyTask(/*nested=*/true); }
  void WaitForWork(bool tasks_allowed) override { runner_->WaitForWork(tasks_allowed, /*nested=*/true); }
  void WakeUp() override { runner_->WakeUpNestedLoop(); }

 private:
  EventLoopTaskRunner* const runner_;
};

EventLoopTaskRunner::EventLoopTaskRunner(uv_loop_t* loop)
    : loop_(loop), loop_thread_(std::this_thread::get_id()), wake_up_(new uv_async_t) {
  CHECK(loop_);
  CHECK_EQ(uv_async_init(loop_, wake_up_, &EventLoopTaskRunner::OnWakeUp), 0);
  wake_up_->data = this;
  // The wake-up alone must not keep the loop alive: only tasks do, once they are timers.
  uv_unref(reinterpret_cast<uv_handle_t*>(wake_up_));
  nested_loop_delegate_ = std::make_unique<NestedLoopDelegate>(this);
  t_current_runner = this;
}

EventLoopTaskRunner::~EventLoopTaskRunner() {
  if (closed_) return;
  CHECK(RunsTasksInCurrentSequence()) << "an event-loop task runner released off its loop's thread must have been "
                                         "shut down first";
  Shutdown();
}

bool EventLoopTaskRunner::PostDelayedTask(base::OnceClosure task, base::TimeDelta delay) {
  return Post(std::move(task), delay, /*nestable=*/true);
}

bool EventLoopTaskRunner::PostNonNestableDelayedTask(base::OnceClosure task, base::TimeDelta delay) {
  return Post(std::move(task), delay, /*nestable=*/false);
}

bool EventLoopTaskRunner::RunsTasksInCurrentSequence() const { return std::this_thread::get_id() == loop_thread_; }

void EventLoopTaskRunner::Shutdown() {
  CHECK(RunsTasksInCurrentSequence());
  if (closed_) return;
  closed_ = true;
  if (t_current_runner == this) t_current_runner = nullptr;

  std::deque<IncomingTask> incoming;
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
    incoming.swap(incoming_);
  }
  uv_close(reinterpret_cast<uv_handle_t*>(wake_up_),
           [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
  nested_loop_delegate_.reset();

  // Dropping a task may destroy objects that post again; those posts are refused now.
  std::map<TaskKey, PendingTask*> pending;
  pending.swap(pending_);
  for (auto& [key, record] : pending) {
    base::OnceClosure dropped = std::move(record->task);
    CloseTimer(record);
  }
  incoming.clear();
}

bool EventLoopTaskRunner::Post(base::OnceClosure task, base::TimeDelta delay, bool nestable) {
  DCHECK(task);
  if (RunsTasksInCurrentSequence()) {
    if (closed_) return false;
    AddTimer(std::move(task), delay, nestable);
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    if (shut_down_) return false;
    incoming_.push_back(IncomingTask{std::move(task), delay, base::TimeTicks::Now(), nestable});
    // Under the lock: Shutdown cannot close the handle between the test above and this call.
    uv_async_send(wake_up_);
  }
  work_available_.notify_all();
  return true;
}

void EventLoopTaskRunner::AddTimer(base::OnceClosure task, base::TimeDelta delay, bool nestable) {
  auto* record = new PendingTask{};
  record->runner = this;
  record->nestable = nestable;
  record->task = std::move(task);
  uv_timer_init(loop_, &record->timer);
  record->timer.data = record;
  if (delay.is_max()) {
    // Never due: an initialised but stopped timer holds nothing on the loop and only waits to be dropped.
    record->key = {kNeverDue, next_sequence_++};
  } else {
    const uint64_t timeout = TimeoutFromDelay(delay);
    const uint64_t now = uv_now(loop_);
    record->key = {timeout > kNeverDue - 1 - now ? kNeverDue - 1 : now + timeout, next_sequence_++};
    // The loop orders its timers as the keys do: by due time on the same clock, then by start order.
    uv_timer_start(&record->timer, &EventLoopTaskRunner::OnTimer, timeout, 0);
  }
  pending_.emplace(record->key, record);
}

void EventLoopTaskRunner::TakeIncomingTasks() {
  std::deque<IncomingTask> incoming;
  {
    std::lock_guard lock(mutex_);
    incoming.swap(incoming_);
  }
  if (incoming.empty()) return;
  const base::TimeTicks now = base::TimeTicks::Now();
  for (IncomingTask& posted : incoming) {
    AddTimer(std::move(posted.task), posted.delay - (now - posted.posted), posted.nestable);
  }
}

void EventLoopTaskRunner::RunPendingTask(PendingTask* record) {
  // Unlinked first: the task may post further tasks, or run a nested loop that looks at the others.
  pending_.erase(record->key);
  base::OnceClosure task = std::move(record->task);
  CloseTimer(record);
  CHECK(task) << "a pending task of the event-loop task runner has no callback";
  // Nothing of the runner is touched after the task: it may have dropped the last reference to it.
  base::CurrentThread::RunTask(std::move(task));
}

bool EventLoopTaskRunner::RunOneReadyTask(bool nested) {
  TakeIncomingTasks();
  uv_update_time(loop_);
  const uint64_t now = uv_now(loop_);
  for (auto it = pending_.begin(); it != pending_.end() && it->first.first <= now; ++it) {
    if (nested && !it->second->nestable) continue;
    RunPendingTask(it->second);
    return true;
  }
  return false;
}

void EventLoopTaskRunner::WaitForWork(bool tasks_allowed, bool nested) {
  std::optional<uint64_t> wait_ms;
  if (tasks_allowed) {
    uv_update_time(loop_);
    const uint64_t now = uv_now(loop_);
    for (const auto& [key, record] : pending_) {
      if (key.first == kNeverDue) break;
      if (nested && !record->nestable) continue;
      wait_ms = std::min(key.first > now ? key.first - now : 0, kLongestNestedWaitMs);
      break;
    }
  }
  std::unique_lock lock(mutex_);
  auto has_work = [&] { return wake_up_pending_ || (tasks_allowed && !incoming_.empty()); };
  if (wait_ms) {
    work_available_.wait_for(lock, std::chrono::milliseconds(*wait_ms), has_work);
  } else {
    work_available_.wait(lock, has_work);
  }
  wake_up_pending_ = false;
}

void EventLoopTaskRunner::WakeUpNestedLoop() {
  {
    std::lock_guard lock(mutex_);
    wake_up_pending_ = true;
  }
  work_available_.notify_all();
}

EventLoopTaskRunner::KeepAlive EventLoopTaskRunner::KeepLoopAlive() {
  CHECK(RunsTasksInCurrentSequence()) << "a keep-alive is taken on the loop's thread";
  if (closed_) return KeepAlive();
  if (keep_alive_count_++ == 0) uv_ref(reinterpret_cast<uv_handle_t*>(wake_up_));
  return KeepAlive(this);
}

// static
EventLoopTaskRunner::KeepAlive EventLoopTaskRunner::KeepCurrentLoopAlive() {
  if (!t_current_runner) return KeepAlive();
  return t_current_runner->KeepLoopAlive();
}

void EventLoopTaskRunner::ReleaseKeepAlive() {
  DCHECK(RunsTasksInCurrentSequence());
  // Shutdown has closed the handle: nothing is kept any more.
  if (closed_) return;
  CHECK_GT(keep_alive_count_, 0);
  if (--keep_alive_count_ == 0) uv_unref(reinterpret_cast<uv_handle_t*>(wake_up_));
}

EventLoopTaskRunner::KeepAlive::KeepAlive(scoped_refptr<EventLoopTaskRunner> runner) : runner_(std::move(runner)) {}

EventLoopTaskRunner::KeepAlive& EventLoopTaskRunner::KeepAlive::operator=(KeepAlive&& other) noexcept {
  if (this != &other) {
    Release();
    runner_ = std::move(other.runner_);
  }
  return *this;
}

EventLoopTaskRunner::KeepAlive::~KeepAlive() { Release(); }

void EventLoopTaskRunner::KeepAlive::Release() {
  scoped_refptr<EventLoopTaskRunner> runner = std::move(runner_);
  if (!runner) return;
  if (runner->RunsTasksInCurrentSequence()) {
    runner->ReleaseKeepAlive();
    return;
  }
  // A refused post means the runner has shut down, and then nothing is kept anyway.
  EventLoopTaskRunner* target = runner.get();
  target->PostTask(base::BindOnce(&EventLoopTaskRunner::ReleaseKeepAlive, std::move(runner)));
}

// static
void EventLoopTaskRunner::OnTimer(uv_timer_t* timer) {
  auto* record = static_cast<PendingTask*>(timer->data);
  record->runner->RunPendingTask(record);
}

// static
void EventLoopTaskRunner::OnWakeUp(uv_async_t* async) {
  static_cast<EventLoopTaskRunner*>(async->data)->TakeIncomingTasks();
}

// static
void EventLoopTaskRunner::CloseTimer(PendingTask* record) {
  uv_close(reinterpret_cast<uv_handle_t*>(&record->timer),
           [](uv_handle_t* handle) { delete static_cast<PendingTask*>(handle->data); });
}

}  // namespace runtime
