#pragma once

namespace content {

enum class ChildProcessTerminationStatus {
  kNormalTermination,    // exit code 0
  kAbnormalTermination,  // a non-zero exit code, or ended by a signal (128 + its number)
  kLaunchFailed,         // never started
};

struct ChildProcessTerminationInfo {
  ChildProcessTerminationStatus status = ChildProcessTerminationStatus::kNormalTermination;
  int exit_code = 0;  // -1 when the process never started
};

}  // namespace content
