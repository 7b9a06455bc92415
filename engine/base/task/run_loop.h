#pragma once

// Runs the current thread's tasks until told to stop. The thread needs a task executor (or another
// RunLoop::Delegate).
//
//   base::RunLoop run_loop;
//   StartWork(run_loop.QuitClosure());   // the closure may be run on any thread
//   run_loop.Run();                      // returns once the closure has run
//
//   base::RunLoop().RunUntilIdle();      // runs every task that is ready, including ones they post
//
// Loops nest: Run inside a task starts a nested loop. Only a kNestableTasksAllowed loop runs tasks while
// nested (a nested kDefault loop just waits for its Quit), and no nested loop runs a task posted as
// non-nestable: such tasks wait, in order, for the outermost loop. Quitting an outer loop takes effect when
// the loops inside it have returned.

#include <atomic>
#include <mutex>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"

namespace base {

class SequencedTaskRunner;
class WaitSource;

namespace internal {
class DescriptorWatchSet;
}

class RunLoop {
 public:
  enum class Type { kDefault, kNestableTasksAllowed };

  // What a RunLoop drives: the thread's task source. One per thread, registered while it lives.
  class Delegate {
   public:
    Delegate();
    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;
    virtual ~Delegate();

    // Runs one task that is ready now and returns true, or returns false when none is. With `nested` set,
    // non-nestable tasks are kept back for a later call without it.
    virtual bool RunOneReadyTask(bool nested) = 0;
    // The loop found no ready task and is about to count as idle (RunUntilIdle, QuitWhenIdle): a last look,
    // without waiting, at work that only a wait would have found (ready descriptors). Runs one task and returns
    // true when the look found some. A loop that waits instead needs no such look: the wait finds it.
    virtual bool RunTaskBeforeIdle(bool nested) { return false; }
    // Blocks until a task may be ready (only when `tasks_allowed`) or WakeUp is called. May return early.
    virtual void WaitForWork(bool tasks_allowed) = 0;
    // Any thread: makes the current or the next WaitForWork return.
    virtual void WakeUp() = 0;
    // Sets the thread's wait source (engine/base/task/wait_source.h), or removes it with null. Returns false
    // when this task source cannot wait on a descriptor.
    virtual bool SetWaitSource(WaitSource* source) { return false; }
    // The set of descriptors that this task source waits on itself (engine/base/task/descriptor_watch_set.h),
    // whose ready callbacks go to `runner`; null when it cannot wait on descriptors or `runner` is not its
    // queue.
    virtual scoped_refptr<internal::DescriptorWatchSet> DescriptorWatchSetFor(const SequencedTaskRunner& runner);

   private:
    friend class RunLoop;
    int run_depth_ = 0;
  };

  // Told when a loop that runs tasks starts inside a task of this thread. Whoever runs a batch of work in one
  // task (frames read together) hands the rest back to the loop then, so that the nested loop sees it.
  class NestingObserver {
   public:
    virtual void OnBeginNestedRunLoop() = 0;

   protected:
    virtual ~NestingObserver() = default;
  };

  // The current thread's observers; an observer may remove itself (or another) when told.
  static void AddNestingObserverOnCurrentThread(NestingObserver* observer);
  static void RemoveNestingObserverOnCurrentThread(NestingObserver* observer);

  explicit RunLoop(Type type = Type::kDefault);
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  // Runs until Quit. Returns at once when Quit came before.
  void Run();
  // Runs until no task is ready, then returns; does not wait for delayed tasks.
  void RunUntilIdle();

  // Any thread. Run returns after the task that is running now.
  void Quit();
  // Any thread. Run returns the next time no task is ready.
  void QuitWhenIdle();

  // Closures for Quit/QuitWhenIdle; they may be run on any thread, also after the RunLoop is gone.
  RepeatingClosure QuitClosure();
  RepeatingClosure QuitWhenIdleClosure();

  bool AnyQuitCalled() const;

  // Work beside the queue for the current thread's task loop (engine/base/task/wait_source.h); null removes it.
  // Not owned: remove it before it goes. Returns false, and changes nothing, when the thread's task loop cannot
  // wait on a descriptor.
  static bool SetWaitSourceForCurrentThread(WaitSource* source);

  // The current thread's task loop's own descriptor set for watches whose callbacks go to `runner`, or null
  // (no task loop, one that cannot wait on descriptors, or `runner` is not its queue). For FdWatcher.
  static scoped_refptr<internal::DescriptorWatchSet> DescriptorWatchSetForCurrentThread(
      const SequencedTaskRunner& runner);

 private:
  // Shared with the quit closures, which may outlive the loop.
  class QuitState : public RefCountedThreadSafe<QuitState> {
   public:
    void RequestQuit(bool when_idle);
    void SetRunningDelegate(Delegate* delegate);

    std::atomic<bool> quit{false};
    std::atomic<bool> quit_when_idle{false};

   private:
    friend class RefCountedThreadSafe<QuitState>;
    ~QuitState() = default;

    std::mutex mutex_;
    Delegate* running_delegate_ = nullptr;  // set while Run runs
  };

  static void RequestQuitFromClosure(const scoped_refptr<QuitState>& state, bool when_idle);

  const Type type_;
  Delegate* const delegate_;
  scoped_refptr<QuitState> state_;
  bool ran_ = false;
};

}  // namespace base
