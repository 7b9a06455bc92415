#include "src/runtime/process_metrics.h"

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_number_conversions.h"
#include "src/runtime/system_info.h"

namespace runtime {

namespace {

base::FilePath ProcDirectory(base::ProcessId process) {
  return base::FilePath("/proc").Append(std::to_string(process));
}

// The fields of /proc/<pid>/stat after the command name, so that index 0 is the process state (field 3 of the
// file). The name is cut off at its last parenthesis: it may itself hold spaces and parentheses.
std::optional<std::vector<std::string>> ReadStatFields(base::ProcessId process) {
  std::string stat;
  if (!base::ReadFileToString(ProcDirectory(process).Append("stat"), &stat)) return std::nullopt;
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream rest(stat.substr(name_end + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Fields 14 and 15 (user and system time) and 22 (start time) of /proc/<pid>/stat, in clock ticks.
constexpr size_t kUserTimeField = 14 - 3;
constexpr size_t kSystemTimeField = 15 - 3;
constexpr size_t kStartTimeField = 22 - 3;

std::optional<uint64_t> StatField(const std::vector<std::string>& fields, size_t index) {
  uint64_t value = 0;
  if (index >= fields.size() || !base::StringToUint64(fields[index], &value)) return std::nullopt;
  return value;
}

base::TimeDelta ClockTicksToTimeDelta(uint64_t ticks) {
  static const long ticks_per_second = sysconf(_SC_CLK_TCK);
  if (ticks_per_second <= 0) return base::TimeDelta();
  return base::TimeDelta::FromMicroseconds(static_cast<int64_t>(ticks * 1000000 / ticks_per_second));
}

base::TimeDelta ClockReading(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return base::TimeDelta::FromSeconds(now.tv_sec) + base::TimeDelta::FromNanoseconds(now.tv_nsec);
}

}  // namespace

std::unique_ptr<ProcessMetrics> ProcessMetrics::CreateCurrentProcessMetrics() {
  return CreateProcessMetrics(base::GetCurrentProcId());
}

std::unique_ptr<ProcessMetrics> ProcessMetrics::CreateProcessMetrics(base::ProcessId process) {
  return std::unique_ptr<ProcessMetrics>(new ProcessMetrics(process));
}

ProcessMetrics::ProcessMetrics(base::ProcessId process) : process_(process) {}

ProcessMetrics::~ProcessMetrics() = default;

base::TimeDelta ProcessMetrics::GetCumulativeCPUUsage() const {
  std::optional<std::vector<std::string>> fields = ReadStatFields(process_);
  if (!fields) return base::TimeDelta();
  std::optional<uint64_t> user = StatField(*fields, kUserTimeField);
  std::optional<uint64_t> system = StatField(*fields, kSystemTimeField);
  if (!user || !system) return base::TimeDelta();
  return ClockTicksToTimeDelta(*user + *system);
}

double ProcessMetrics::GetPlatformIndependentCPUUsage() {
  base::TimeTicks now = base::TimeTicks::Now();
  base::TimeDelta cpu_usage = GetCumulativeCPUUsage();
  bool first_sample = last_cpu_sample_.is_null();
  base::TimeDelta wall_time = now - last_cpu_sample_;
  base::TimeDelta cpu_time = cpu_usage - last_cpu_usage_;
  last_cpu_sample_ = now;
  last_cpu_usage_ = cpu_usage;
  if (first_sample || wall_time <= base::TimeDelta()) return 0;
  return 100.0 * cpu_time.InSecondsF() / wall_time.InSecondsF();
}

base::Time ProcessMetrics::GetCreationTime() const {
  std::optional<std::vector<std::string>> fields = ReadStatFields(process_);
  if (!fields) return base::Time();
  std::optional<uint64_t> start_ticks = StatField(*fields, kStartTimeField);
  if (!start_ticks) return base::Time();
  // The start time counts from boot on the clock that includes suspended time; the distance from then to now on
  // that clock, taken from the wall clock's now, gives the wall time of the start.
  base::TimeDelta since_start = ClockReading(CLOCK_BOOTTIME) - ClockTicksToTimeDelta(*start_ticks);
  return base::Time::UnixEpoch() + (ClockReading(CLOCK_REALTIME) - since_start);
}

ProcessMemoryResult ReadProcessMemoryFigures(base::ProcessId process, ProcessMemoryFigures* figures) {
  base::FilePath directory = ProcDirectory(process);
  std::string status;
  if (!base::ReadFileToString(directory.Append("status"), &status)) {
    return base::DirectoryExists(directory) ? ProcessMemoryResult::kFailed : ProcessMemoryResult::kProcessMissing;
  }
  std::optional<uint64_t> resident = FindKiBField(status, "VmRSS");
  std::optional<uint64_t> anonymous = FindKiBField(status, "RssAnon");
  std::optional<uint64_t> file = FindKiBField(status, "RssFile");
  std::optional<uint64_t> shared_memory = FindKiBField(status, "RssShmem");
  // Kernel threads have no memory of their own and list none of these.
  if (!resident || !anonymous || !file || !shared_memory) return ProcessMemoryResult::kFailed;
  figures->resident_set_kib = *resident;
  figures->private_kib = *anonymous;
  figures->shared_kib = *file + *shared_memory;
  return ProcessMemoryResult::kOk;
}

AllocatorFigures GetAllocatorFigures() {
  struct mallinfo2 info = mallinfo2();
  // Blocks too large for the arenas are mapped one by one: both in use and held from the system.
  return {.allocated_kib = (info.uordblks + info.hblkhd) >> 10, .total_kib = (info.arena + info.hblkhd) >> 10};
}

}  // namespace runtime
