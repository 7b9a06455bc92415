#pragma once

// Figures about one process, read from /proc: its CPU time and usage, when it was created, and how much of its
// memory is resident.
//
//   std::unique_ptr<runtime::ProcessMetrics> metrics = runtime::ProcessMetrics::CreateCurrentProcessMetrics();
//   double seconds = metrics->GetCumulativeCPUUsage().InSecondsF();
//   double percent = metrics->GetPlatformIndependentCPUUsage();   // of one processor, since the last call

#include <cstdint>
#include <memory>

#include "engine/base/process/process.h"
#include "engine/base/time.h"

namespace runtime {

class ProcessMetrics {
 public:
  static std::unique_ptr<ProcessMetrics> CreateCurrentProcessMetrics();
  // For any process; every figure of a process that does not exist reads as unknown.
  static std::unique_ptr<ProcessMetrics> CreateProcessMetrics(base::ProcessId process);

  ProcessMetrics(const ProcessMetrics&) = delete;
  ProcessMetrics& operator=(const ProcessMetrics&) = delete;
  ~ProcessMetrics();

  base::ProcessId process() const { return process_; }

  // User and system time the process has used so far; zero when it cannot be read.
  base::TimeDelta GetCumulativeCPUUsage() const;

  // CPU time used since the previous call, as a percentage of the wall time that passed (of one processor, so a
  // process busy on two processors gives up to 200). The first call only takes the starting point and gives 0.
  double GetPlatformIndependentCPUUsage();

  // When the process was started; the null time when that cannot be read.
  base::Time GetCreationTime() const;

 private:
  explicit ProcessMetrics(base::ProcessId process);

  const base::ProcessId process_;
  base::TimeDelta last_cpu_usage_;
  base::TimeTicks last_cpu_sample_;
};

// The memory of one process that is resident in RAM, in KiB: all of it, the part only it uses (anonymous
// memory), and the part it shares with others (file-backed and shared-memory pages). Resident = private + shared.
struct ProcessMemoryFigures {
  uint64_t resident_set_kib = 0;
  uint64_t private_kib = 0;
  uint64_t shared_kib = 0;
};

enum class ProcessMemoryResult {
  kOk,
  // No such process (any more).
  kProcessMissing,
  // The process exists but its figures could not be read.
  kFailed,
};

ProcessMemoryResult ReadProcessMemoryFigures(base::ProcessId process, ProcessMemoryFigures* figures);

// The C library allocator of this process, in KiB: what is handed out to callers now, and what the allocator holds
// from the system for that (the handed-out part included).
struct AllocatorFigures {
  uint64_t allocated_kib = 0;
  uint64_t total_kib = 0;
};

AllocatorFigures GetAllocatorFigures();

}  // namespace runtime
