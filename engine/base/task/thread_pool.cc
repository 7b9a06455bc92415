#include "engine/base/task/thread_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/task/sequence_token.h"

namespace base {
namespace internal {

class PooledSequence;

// The pool's queues and workers. Reference counted so that task runners which outlive the instance can
// still be posted to (and refuse).
class ThreadPoolCore : public RefCountedThreadSafe<ThreadPoolCore> {
 public:
  explicit ThreadPoolCore(std::string name) : name_(std::move(name)) {}

  void Start(int worker_count);
  void Shutdown();
  // `sequence` null: a parallel task.
  bool Post(OnceClosure task, TimeDelta delay, PooledSequence* sequence);

 private:
  friend class RefCountedThreadSafe<ThreadPoolCore>;

  struct ReadyItem {
    OnceClosure task;                        // a parallel task
    scoped_refptr<PooledSequence> sequence;  // or a sequence whose front task is next
  };
  struct DelayedTask {
    OnceClosure task;
    scoped_refptr<PooledSequence> sequence;
    TimeTicks due;
    uint64_t order = 0;
  };

  ~ThreadPoolCore() = default;

  static bool DueAfter(const DelayedTask& a, const DelayedTask& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }

  void WorkerMain();
  void MakeReadyLocked(OnceClosure task, scoped_refptr<PooledSequence> sequence);
  void PromoteDueTasksLocked();
  // Wakes an idle worker for work that has just become ready or due, and starts one more when every started
  // worker is taken: as many ready items as idle workers already have a worker each.
  void NotifyWorkerLocked();
  void StartWorkerLocked();

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable work_available_;
  std::deque<ReadyItem> ready_;
  std::vector<DelayedTask> delayed_;  // a heap by DueAfter
  uint64_t next_order_ = 0;
  bool accepting_ = true;
  bool workers_stop_ = false;
  // Workers start when there is work for them, up to this many: a process that never posts never has one.
  size_t max_workers_ = 0;
  bool started_ = false;
  int idle_workers_ = 0;
  std::vector<std::thread> workers_;
};

class PooledSequence final : public SequencedTaskRunner {
 public:
  explicit PooledSequence(scoped_refptr<ThreadPoolCore> core)
      : core_(std::move(core)), token_(SequenceToken::Create()) {}

  bool PostDelayedTask(OnceClosure task, TimeDelta delay) override { return core_->Post(std::move(task), delay, this); }
  // Pool tasks never run nested loops, so every task is as good as non-nestable.
  bool PostNonNestableDelayedTask(OnceClosure task, TimeDelta delay) override {
    return core_->Post(std::move(task), delay, this);
  }
  bool RunsTasksInCurrentSequence() const override { return SequenceToken::GetForCurrentThread() == token_; }

  SequenceToken token() const { return token_; }

  // Guarded by the core's lock. `scheduled`: in the ready queue or running on a worker.
  std::deque<OnceClosure> tasks;
  bool scheduled = false;

 private:
  ~PooledSequence() override = default;

  const scoped_refptr<ThreadPoolCore> core_;
  const SequenceToken token_;
};

class ParallelTaskRunner final : public TaskRunner {
 public:
  explicit ParallelTaskRunner(scoped_refptr<ThreadPoolCore> core) : core_(std::move(core)) {}

  bool PostDelayedTask(OnceClosure task, TimeDelta delay) override {
    return core_->Post(std::move(task), delay, nullptr);
  }

 private:
  ~ParallelTaskRunner() override = default;

  const scoped_refptr<ThreadPoolCore> core_;
};

namespace {
thread_local bool t_is_pool_worker = false;
}  // namespace

void ThreadPoolCore::Start(int worker_count) {
  std::lock_guard lock(mutex_);
  CHECK(!started_) << "thread pool started twice";
  CHECK(accepting_) << "thread pool started after shutdown";
  started_ = true;
  max_workers_ = static_cast<size_t>(std::max(1, worker_count));
  // Work posted before the start gets its workers now.
  while (workers_.size() < std::min(ready_.size(), max_workers_)) StartWorkerLocked();
  if (workers_.empty() && !delayed_.empty()) StartWorkerLocked();
}

void ThreadPoolCore::NotifyWorkerLocked() {
  if (idle_workers_ > 0) work_available_.notify_one();
  if (!started_ || workers_stop_ || workers_.size() >= max_workers_) return;
  // A delayed task needs a worker to wait for its time; ready work one that is free to take it.
  if (workers_.empty() || ready_.size() > static_cast<size_t>(idle_workers_)) StartWorkerLocked();
}

void ThreadPoolCore::StartWorkerLocked() {
  try {
    workers_.emplace_back(&ThreadPoolCore::WorkerMain, this);
  } catch (const std::system_error& error) {
    // The workers already started take the work in turn; with none the work would never run.
    CHECK(!workers_.empty()) << "the thread pool cannot start a worker: " << error.what();
  }
}

void ThreadPoolCore::Shutdown() {
  CHECK(!t_is_pool_worker) << "thread pool shut down from its own worker";
  {
    std::lock_guard lock(mutex_);
    if (!accepting_) return;
    accepting_ = false;
    workers_stop_ = true;
    work_available_.notify_all();
  }
  // Workers leave once nothing is ready; after the join no other thread touches the queues.
  for (std::thread& worker : workers_) worker.join();
  // What is left never runs: delayed tasks not yet due, or everything when no worker was started. Destroyed
  // outside the lock, since a destructor may post (and is refused).
  std::deque<ReadyItem> never_ready;
  std::vector<DelayedTask> never_due;
  std::deque<OnceClosure> sequence_tasks;
  {
    std::lock_guard lock(mutex_);
    workers_.clear();
    never_ready.swap(ready_);
    never_due.swap(delayed_);
    for (ReadyItem& item : never_ready) {
      if (!item.sequence) continue;
      for (OnceClosure& task : item.sequence->tasks) sequence_tasks.push_back(std::move(task));
      item.sequence->tasks.clear();
      item.sequence->scheduled = false;
    }
  }
}

bool ThreadPoolCore::Post(OnceClosure task, TimeDelta delay, PooledSequence* sequence) {
  DCHECK(task) << "posting a null task";
  {
    std::lock_guard lock(mutex_);
    if (accepting_) {
      if (delay.is_positive()) {
        delayed_.push_back(DelayedTask{std::move(task), scoped_refptr<PooledSequence>(sequence),
                                       TimeTicks::Now() + delay, next_order_++});
        std::push_heap(delayed_.begin(), delayed_.end(), &DueAfter);
        // A waiting worker may have to wake up earlier now.
        NotifyWorkerLocked();
      } else {
        MakeReadyLocked(std::move(task), scoped_refptr<PooledSequence>(sequence));
      }
      return true;
    }
  }
  return false;  // `task` is destroyed on return, outside the lock
}

void ThreadPoolCore::MakeReadyLocked(OnceClosure task, scoped_refptr<PooledSequence> sequence) {
  if (!sequence) {
    ready_.push_back(ReadyItem{std::move(task), nullptr});
    NotifyWorkerLocked();
    return;
  }
  sequence->tasks.push_back(std::move(task));
  if (sequence->scheduled) return;  // its worker or its place in the queue will reach the task
  sequence->scheduled = true;
  ready_.push_back(ReadyItem{OnceClosure(), std::move(sequence)});
  NotifyWorkerLocked();
}

void ThreadPoolCore::PromoteDueTasksLocked() {
  if (delayed_.empty()) return;
  TimeTicks now = TimeTicks::Now();
  while (!delayed_.empty() && delayed_.front().due <= now) {
    std::pop_heap(delayed_.begin(), delayed_.end(), &DueAfter);
    DelayedTask due = std::move(delayed_.back());
    delayed_.pop_back();
    MakeReadyLocked(std::move(due.task), std::move(due.sequence));
  }
}

void ThreadPoolCore::WorkerMain() {
  t_is_pool_worker = true;
  pthread_setname_np(pthread_self(), (name_ + "Worker").substr(0, 15).c_str());
  std::unique_lock lock(mutex_);
  while (true) {
    PromoteDueTasksLocked();
    if (!ready_.empty()) {
      ReadyItem item = std::move(ready_.front());
      ready_.pop_front();
      OnceClosure task = std::move(item.task);
      if (item.sequence) {
        task = std::move(item.sequence->tasks.front());
        item.sequence->tasks.pop_front();
      }
      lock.unlock();
      if (item.sequence) {
        ScopedSetSequenceTokenForCurrentThread sequence_scope(item.sequence->token());
        SequencedTaskRunner::CurrentDefaultHandle default_handle(item.sequence);
        std::move(task).Run();
      } else {
        ScopedSetSequenceTokenForCurrentThread sequence_scope(SequenceToken::Create());
        std::move(task).Run();
      }
      lock.lock();
      if (item.sequence) {
        // Back of the queue rather than straight on: one busy sequence does not starve the others.
        if (!item.sequence->tasks.empty()) {
          ready_.push_back(std::move(item));
          NotifyWorkerLocked();
        } else {
          item.sequence->scheduled = false;
          // Its last reference may go here; release it without the lock.
          lock.unlock();
          item.sequence = nullptr;
          lock.lock();
        }
      }
      continue;
    }
    if (workers_stop_) break;
    ++idle_workers_;
    if (delayed_.empty()) {
      work_available_.wait(lock);
    } else {
      TimeDelta timeout = delayed_.front().due - TimeTicks::Now();
      int64_t us = std::clamp<int64_t>(timeout.InMicroseconds(), 0, TimeDelta::FromHours(1).InMicroseconds());
      work_available_.wait_for(lock, std::chrono::microseconds(us));
    }
    --idle_workers_;
  }
}

}  // namespace internal

namespace {
std::atomic<ThreadPoolInstance*> g_instance{nullptr};
}  // namespace

ThreadPoolInstance::ThreadPoolInstance(std::string_view name)
    : name_(name), core_(MakeRefCounted<internal::ThreadPoolCore>(name_)) {}

ThreadPoolInstance::~ThreadPoolInstance() { core_->Shutdown(); }

void ThreadPoolInstance::Create(std::string_view name) {
  CHECK(!g_instance.load()) << "the thread pool exists already";
  g_instance.store(new ThreadPoolInstance(name));
}

ThreadPoolInstance* ThreadPoolInstance::Get() { return g_instance.load(); }

void ThreadPoolInstance::Destroy() { delete g_instance.exchange(nullptr); }

void ThreadPoolInstance::Start(const InitParams& params) { core_->Start(params.max_num_foreground_threads); }

void ThreadPoolInstance::Shutdown() { core_->Shutdown(); }

namespace {

ThreadPoolInstance& InstanceOrDie() {
  ThreadPoolInstance* instance = ThreadPoolInstance::Get();
  CHECK(instance) << "no thread pool: call ThreadPoolInstance::Create first";
  return *instance;
}

}  // namespace

bool ThreadPool::PostDelayedTask(const TaskTraits&, OnceClosure task, TimeDelta delay) {
  return InstanceOrDie().core_->Post(std::move(task), delay, nullptr);
}

bool ThreadPool::PostTaskAndReply(const TaskTraits&, OnceClosure task, OnceClosure reply) {
  return CreateParallelTaskRunner()->PostTaskAndReply(std::move(task), std::move(reply));
}

scoped_refptr<SequencedTaskRunner> ThreadPool::CreateSequencedTaskRunner(const TaskTraits&) {
  return MakeRefCounted<internal::PooledSequence>(InstanceOrDie().core_);
}

scoped_refptr<TaskRunner> ThreadPool::CreateParallelTaskRunner() {
  return MakeRefCounted<internal::ParallelTaskRunner>(InstanceOrDie().core_);
}

int RecommendedMaxNumberOfThreadsInThreadGroup(int min, int max, double cores_multiplier, int offset) {
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  if (cores < 1) cores = 1;
  int threads = static_cast<int>(std::ceil(static_cast<double>(cores) * cores_multiplier)) + offset;
  return std::clamp(threads, min, max);
}

}  // namespace base
