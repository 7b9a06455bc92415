/*
 * Sorts the end of a child by its signal first and reads the exit code only when the signal is 0.
 */
#include "engine/content/browser/child_process_termination_info.h"

#include <signal.h>

namespace content {

base::TerminationStatus TerminationStatusOfExit(int exit_code, int signal) {
  if (signal == SIGKILL || signal == SIGTERM) return base::TERMINATION_STATUS_PROCESS_WAS_KILLED;
  if (signal != 0) return base::TERMINATION_STATUS_PROCESS_CRASHED;
  return exit_code == 0 ? base::TERMINATION_STATUS_NORMAL_TERMINATION : base::TERMINATION_STATUS_ABNORMAL_TERMINATION;
}

}  // namespace content
