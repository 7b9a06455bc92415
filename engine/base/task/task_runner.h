#pragma once

// Where tasks are posted.
//
//   TaskRunner               runs tasks in no particular order, maybe in parallel
//   SequencedTaskRunner      one at a time, in posting order (delayed tasks by due time, ties in posting order)
//   SingleThreadTaskRunner   a sequence that always runs on one thread
//
// Posting is safe from any thread. A post returns false when the runner can never run the task (it has shut
// down); the task is then destroyed. Negative delays count as zero; TimeDelta::Max() never becomes due.
//
// The thread's current default runner (SingleThreadTaskRunner::CurrentDefaultHandle::Get()) is where the
// code that runs now should post follow-up work; replies of PostTaskAndReply go there.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"

namespace base {

class SequencedTaskRunner;

class TaskRunner : public RefCountedThreadSafe<TaskRunner> {
 public:
  bool PostTask(OnceClosure task) { return PostDelayedTask(std::move(task), TimeDelta()); }
  virtual bool PostDelayedTask(OnceClosure task, TimeDelta delay) = 0;

  // Runs `task` here, then `reply` on the caller's current default sequence (which must exist). When `task`
  // never runs, `reply` is destroyed on that sequence too when it still accepts tasks, since it may hold
  // objects that live there.
  bool PostTaskAndReply(OnceClosure task, OnceClosure reply);

  // Like PostTaskAndReply, handing the task's result to the reply.
  template <typename TaskReturnType, typename ReplyArgType>
  bool PostTaskAndReplyWithResult(OnceCallback<TaskReturnType()> task, OnceCallback<void(ReplyArgType)> reply);

 protected:
  friend class RefCountedThreadSafe<TaskRunner>;

  TaskRunner() = default;
  virtual ~TaskRunner() = default;
};

class SequencedTaskRunner : public TaskRunner {
 public:
  // A non-nestable task never runs inside a nested run loop; it waits for the outer loop.
  bool PostNonNestableTask(OnceClosure task) { return PostNonNestableDelayedTask(std::move(task), TimeDelta()); }
  virtual bool PostNonNestableDelayedTask(OnceClosure task, TimeDelta delay) = 0;

  // True when the current code runs as part of this runner's sequence.
  virtual bool RunsTasksInCurrentSequence() const = 0;

  // Installs `runner` as the current thread's default sequence until destroyed. Handles nest: each restores
  // the one it replaced.
  class CurrentDefaultHandle {
   public:
    explicit CurrentDefaultHandle(scoped_refptr<SequencedTaskRunner> runner);
    CurrentDefaultHandle(const CurrentDefaultHandle&) = delete;
    CurrentDefaultHandle& operator=(const CurrentDefaultHandle&) = delete;
    ~CurrentDefaultHandle();

    // Stops the process when none is installed.
    static scoped_refptr<SequencedTaskRunner> Get();
    static bool IsSet();

   private:
    scoped_refptr<SequencedTaskRunner> runner_;
    CurrentDefaultHandle* previous_;
  };

 protected:
  ~SequencedTaskRunner() override = default;
};

class SingleThreadTaskRunner : public SequencedTaskRunner {
 public:
  bool BelongsToCurrentThread() const { return RunsTasksInCurrentSequence(); }

  // Installs `runner` as the current thread's default runner (and default sequence) until destroyed. A task
  // executor installs its own runner this way; another loop driving the thread can install its runner too.
  class CurrentDefaultHandle {
   public:
    explicit CurrentDefaultHandle(scoped_refptr<SingleThreadTaskRunner> runner);
    CurrentDefaultHandle(const CurrentDefaultHandle&) = delete;
    CurrentDefaultHandle& operator=(const CurrentDefaultHandle&) = delete;
    ~CurrentDefaultHandle();

    // Stops the process when none is installed.
    static scoped_refptr<SingleThreadTaskRunner> Get();
    static bool IsSet();

   private:
    scoped_refptr<SingleThreadTaskRunner> runner_;
    CurrentDefaultHandle* previous_;
    SequencedTaskRunner::CurrentDefaultHandle sequenced_handle_;
  };

 protected:
  ~SingleThreadTaskRunner() override = default;
};

namespace internal {

template <typename Result>
void RunTaskStoringResult(OnceCallback<Result()> task, std::optional<Result>* result) {
  result->emplace(std::move(task).Run());
}

template <typename Result, typename ReplyArg>
void RunReplyWithResult(OnceCallback<void(ReplyArg)> reply, std::optional<Result>* result) {
  std::move(reply).Run(std::move(**result));
}

}  // namespace internal

template <typename TaskReturnType, typename ReplyArgType>
bool TaskRunner::PostTaskAndReplyWithResult(OnceCallback<TaskReturnType()> task,
                                            OnceCallback<void(ReplyArgType)> reply) {
  static_assert(!std::is_void_v<TaskReturnType>, "a task without a result takes PostTaskAndReply");
  static_assert(std::is_convertible_v<TaskReturnType&&, ReplyArgType>, "the reply cannot take the task's result");
  DCHECK(task);
  DCHECK(reply);
  // The reply owns the slot: it outlives the task whether the task runs or not.
  auto* result = new std::optional<TaskReturnType>();
  return PostTaskAndReply(
      BindOnce(&internal::RunTaskStoringResult<TaskReturnType>, std::move(task), Unretained(result)),
      BindOnce(&internal::RunReplyWithResult<TaskReturnType, ReplyArgType>, std::move(reply), Owned(result)));
}

}  // namespace base
