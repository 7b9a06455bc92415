#pragma once

// How a child process ended, as the engine reports it to the main process's observers of child processes.
// The numbering is fixed: it crosses to scripts through a table indexed by it.

namespace base {

enum TerminationStatus {
  // exit(0).
  TERMINATION_STATUS_NORMAL_TERMINATION = 0,
  // A non-zero exit code.
  TERMINATION_STATUS_ABNORMAL_TERMINATION = 1,
  // Ended by SIGKILL or SIGTERM from outside.
  TERMINATION_STATUS_PROCESS_WAS_KILLED = 2,
  // Ended by a signal of its own fault (SIGSEGV, SIGABRT, SIGBUS, ...).
  TERMINATION_STATUS_PROCESS_CRASHED = 3,
  // Not ended yet.
  TERMINATION_STATUS_STILL_RUNNING = 4,
  // Ended by the kernel's out-of-memory killer.
  TERMINATION_STATUS_PROCESS_WAS_KILLED_BY_OOM = 5,
  // Ended itself because an allocation failed.
  TERMINATION_STATUS_OOM = 6,
  // Never started.
  TERMINATION_STATUS_LAUNCH_FAILED = 7,
  // Ended itself because its code or data failed an integrity check.
  TERMINATION_STATUS_INTEGRITY_FAILURE = 8,
  // Ended by the engine to give memory back.
  TERMINATION_STATUS_EVICTED_FOR_MEMORY = 9,
  // Ended by the engine while shutting the process down.
  TERMINATION_STATUS_SHUTDOWN_KILLED = 10,
  TERMINATION_STATUS_MAX_ENUM = TERMINATION_STATUS_SHUTDOWN_KILLED,
};

}  // namespace base
