#pragma once

// A handle on a process: a child this process started, or any other process found by its id.
//
// A child's exit code is known once it has been waited for. For a process that is not a child of this one
// Linux gives no exit code: waiting tells only that it has ended, and the code reads as -1. The handle holds
// a pid file descriptor where it can, so that a reused process id never makes it wait for a stranger.
//
// Destroying a Process neither stops nor reaps it: a child that nobody waits for stays a zombie until this
// process ends.

#include <sys/types.h>

#include <chrono>

namespace base {

using ProcessId = pid_t;
inline constexpr ProcessId kNullProcessId = 0;

ProcessId GetCurrentProcId();
// True when this process runs with the administrator's rights: its effective user is root.
bool IsCurrentProcessElevated();
// The parent of `process` (read from /proc), or kNullProcessId when it is unknown: no such process, or a
// parent outside this process's pid namespace. A process whose parent has ended is adopted, usually by
// process 1, and reports its adopter.
ProcessId GetParentProcessId(ProcessId process);

class Process {
 public:
  Process() = default;
  explicit Process(ProcessId pid);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  static Process Current();

  bool IsValid() const { return pid_ != kNullProcessId; }
  ProcessId Pid() const { return pid_; }
  bool is_current() const { return is_current_; }

  // Asks the process to end (SIGTERM); with `wait`, waits for it and ends it by force (SIGKILL) when it has
  // not ended after a grace period. `exit_code` is not used: on Linux the end of a signalled process is
  // reported as 128 + the signal number. True when the signal was delivered (and, with `wait`, the process
  // has ended).
  bool Terminate(int exit_code, bool wait);

  // Blocks until the process ends. `exit_code` (may be null) gets the code passed to exit(), or 128 + the
  // signal number for a process ended by a signal, or -1 when it is not a child. Waiting again gives the same
  // answer. False for an invalid handle, for the current process, or on an error.
  bool WaitForExit(int* exit_code);
  // The same with a limit; false when the process is still running after `timeout`.
  bool WaitForExitWithTimeout(std::chrono::milliseconds timeout, int* exit_code);
  // Once a wait has seen a child end: the signal that ended it, so that a signal can be told from an exit
  // code above 128. 0 when the child exited by itself, and for a process that is not a child.
  int termination_signal() const { return termination_signal_; }

  // Another handle on the same process, closed on its own: a copy of the pid file descriptor, so it can never
  // reach a process that reused the id. What a wait has learnt comes along.
  Process Duplicate() const;

  // Closes the handle; the process itself is not touched.
  void Close();

 private:
  // Records the end of a child that waitpid() reported.
  void RecordStatus(int status);

  ProcessId pid_ = kNullProcessId;
  int pidfd_ = -1;
  bool is_current_ = false;
  bool exited_ = false;
  int exit_code_ = -1;
  int termination_signal_ = 0;
};

}  // namespace base
