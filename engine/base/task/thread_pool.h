#pragma once

// The process's pool of worker threads.
//
//   base::ThreadPoolInstance::Create("Browser");
//   base::ThreadPoolInstance::Get()->Start({4});
//   base::ThreadPool::PostTaskAndReplyWithResult({base::MayBlock()}, base::BindOnce(&ReadFile, path),
//                                                base::BindOnce(&Page::OnRead, weak_ptr));  // reply comes home
//   auto files = base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});  // one at a time, in order
//   base::ThreadPoolInstance::Get()->Shutdown();
//
// Tasks may be posted before Start; they run once workers exist. Workers start as work comes, up to the number
// Start allows: one for each ready task that no idle worker can take (one for a delayed task when there is none),
// so that a process which never posts starts no thread. Shutdown runs the tasks that are due by then (also tasks
// of sequences still waiting for a worker), waits for them and ends the workers; delayed tasks not yet due are
// destroyed unrun, and posts from then on return false.

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/task_traits.h"
#include "engine/base/time.h"

namespace base {

namespace internal {
class ThreadPoolCore;
}

class ThreadPoolInstance {
 public:
  struct InitParams {
    InitParams(int max_num_foreground_threads) : max_num_foreground_threads(max_num_foreground_threads) {}
    int max_num_foreground_threads;
  };

  ThreadPoolInstance(const ThreadPoolInstance&) = delete;
  ThreadPoolInstance& operator=(const ThreadPoolInstance&) = delete;
  ~ThreadPoolInstance();

  // Creates the process's instance, not yet started. Stops the process when one exists.
  static void Create(std::string_view name);
  // Null before Create and after Destroy.
  static ThreadPoolInstance* Get();
  // Shuts the instance down when needed and deletes it, so that a later Create starts afresh.
  static void Destroy();

  // Allows up to `max_num_foreground_threads` workers (at least one), started as work comes. Once only.
  void Start(const InitParams& params);
  // See the top of the file. Blocks; call it once, not from a worker.
  void Shutdown();

  const std::string& name() const { return name_; }

 private:
  friend class ThreadPool;

  explicit ThreadPoolInstance(std::string_view name);

  const std::string name_;
  scoped_refptr<internal::ThreadPoolCore> core_;
};

// Posts to the process's pool (which must have been created). Traits are accepted for the call sites' sake.
class ThreadPool {
 public:
  ThreadPool() = delete;

  static bool PostTask(OnceClosure task) { return PostDelayedTask({}, std::move(task), TimeDelta()); }
  static bool PostTask(const TaskTraits& traits, OnceClosure task) {
    return PostDelayedTask(traits, std::move(task), TimeDelta());
  }
  static bool PostDelayedTask(const TaskTraits& traits, OnceClosure task, TimeDelta delay);

  // The reply runs on the caller's current default sequence.
  static bool PostTaskAndReply(OnceClosure task, OnceClosure reply) {
    return PostTaskAndReply({}, std::move(task), std::move(reply));
  }
  static bool PostTaskAndReply(const TaskTraits& traits, OnceClosure task, OnceClosure reply);

  template <typename TaskReturnType, typename ReplyArgType>
  static bool PostTaskAndReplyWithResult(OnceCallback<TaskReturnType()> task, OnceCallback<void(ReplyArgType)> reply) {
    return PostTaskAndReplyWithResult(TaskTraits(), std::move(task), std::move(reply));
  }
  template <typename TaskReturnType, typename ReplyArgType>
  static bool PostTaskAndReplyWithResult(const TaskTraits& traits, OnceCallback<TaskReturnType()> task,
                                         OnceCallback<void(ReplyArgType)> reply) {
    return CreateParallelTaskRunner()->PostTaskAndReplyWithResult(std::move(task), std::move(reply));
  }

  // Tasks of one sequence never run at the same time, and run in posting order (delayed ones by due time).
  static scoped_refptr<SequencedTaskRunner> CreateSequencedTaskRunner(const TaskTraits& traits = {});

 private:
  static scoped_refptr<TaskRunner> CreateParallelTaskRunner();
};

// How many threads to give a thread group on this machine: ceil(cores * cores_multiplier) + offset, kept within
// [min, max].
int RecommendedMaxNumberOfThreadsInThreadGroup(int min, int max, double cores_multiplier, int offset);

}  // namespace base
