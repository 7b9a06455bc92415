#pragma once

#include "engine/base/process/termination_status.h"

namespace content {

// How a child process ended. The launcher tells a signal from an exit code, so that "killed" (SIGKILL,
// SIGTERM) and "crashed" (any other signal) never depend on what a child chose as its exit code.
struct ChildProcessTerminationInfo {
  base::TerminationStatus status = base::TERMINATION_STATUS_NORMAL_TERMINATION;
  int exit_code = 0;  // 128 + the signal number for a signalled child; -1 when the process never started
};

// The status of a child that ended with `exit_code` (the code passed to exit()) or, when `signal` is not
// 0, through that signal.
base::TerminationStatus TerminationStatusOfExit(int exit_code, int signal);

}  // namespace content
