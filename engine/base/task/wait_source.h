#pragma once

// Work that a thread's task loop finds beside its queue: a descriptor that becomes readable when there is
// some, and a deadline. The loop waits on the descriptor together with its own queue, so that whoever owns the
// work needs no thread of its own to wait for it and no hand-over to get back to this thread.
//
//   class ScriptLoopSource : public base::WaitSource { ... };
//   CHECK(base::RunLoop::SetWaitSourceForCurrentThread(&source));   // false: this thread's loop cannot
//   ... base::RunLoop().Run() ...
//   base::RunLoop::SetWaitSourceForCurrentThread(nullptr);          // before the source goes
//
// The loop runs the source as one of the thread's tasks (task observers see it) when its descriptor is
// readable or its deadline has passed, and a queued task between two runs, so that neither starves the other.
// A busy loop learns of the descriptor within a few tasks (it looks every few tasks, and before it blocks or
// counts as idle), of the deadline at once.
// The source never runs inside itself: a loop nested in Run runs the queue's tasks only. Loops that run no
// tasks (a nested kDefault loop) do not run it either.

namespace base {

class WaitSource {
 public:
  virtual ~WaitSource() = default;

  // A pollable descriptor that is readable while the source has work ready. Asked once, when the source is set.
  virtual int descriptor() const = 0;
  // How long the loop may wait before Run is due without the descriptor, in milliseconds: 0 for at once, -1
  // for no limit. Asked right before every wait and after every task, so it sees what the tasks did.
  virtual int NextTimeoutMs() = 0;
  // Does the work that is ready. May run nested loops.
  virtual void Run() = 0;
};

}  // namespace base
