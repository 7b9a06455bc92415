#include "src/browser/app/api/process_metric.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_split.h"
#include "src/runtime/system_info.h"

namespace api {

namespace {

// Seccomp mode 1: the process may only read, write and exit.
constexpr char kSeccompStrictMode[] = "1";

std::optional<std::string> ReadStatus(base::ProcessId pid) {
  std::string status;
  if (pid == base::kNullProcessId ||
      !base::ReadFileToString(base::FilePath("/proc/" + std::to_string(pid) + "/status"), &status)) {
    return std::nullopt;
  }
  return status;
}

// The text after "<name>:" on its line, without surrounding white space; empty when the line is missing.
std::string_view StatusField(std::string_view status, std::string_view name) {
  size_t start = 0;
  while (start < status.size()) {
    size_t end = status.find('\n', start);
    if (end == std::string_view::npos) end = status.size();
    std::string_view line = status.substr(start, end - start);
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ':') {
      std::string_view value = line.substr(name.size() + 1);
      size_t first = value.find_first_not_of(" \t");
      if (first == std::string_view::npos) return {};
      size_t last = value.find_last_not_of(" \t");
      return value.substr(first, last - first + 1);
    }
    start = end + 1;
  }
  return {};
}

int FilterCount(std::string_view status) {
  int count = 0;
  return base::StringToInt(StatusField(status, "Seccomp_filters"), &count) ? count : 0;
}

// A sandboxed child installs system-call filters of its own on top of whatever this process runs under (a
// container may filter every process already): more filters than this process has mean confinement.
bool IsConfinedBeyondThisProcess(std::string_view status) {
  if (StatusField(status, "Seccomp") == kSeccompStrictMode) return true;
  std::optional<std::string> own_status = ReadStatus(base::GetCurrentProcId());
  int own_filters = own_status ? FilterCount(*own_status) : 0;
  return FilterCount(status) > own_filters;
}

}  // namespace

ProcessMetric::ProcessMetric(int32_t type, const base::Process& process,
                             std::unique_ptr<runtime::ProcessMetrics> metrics, const std::string& service_name,
                             const std::string& name)
    : type(type), metrics(std::move(metrics)), service_name(service_name), name(name) {
  // A handle of the record's own, on the same process; for an invalid handle the record's stays invalid.
  if (process.IsValid()) this->process = process.Duplicate();
}

ProcessMetric::~ProcessMetric() = default;

ProcessMemoryInfo ProcessMetric::GetMemoryInfo() const {
  ProcessMemoryInfo info;
  std::optional<std::string> status = ReadStatus(process.Pid());
  if (!status) return info;
  std::optional<uint64_t> resident = runtime::FindKiBField(*status, "VmRSS");
  std::optional<uint64_t> peak = runtime::FindKiBField(*status, "VmHWM");
  std::optional<uint64_t> anonymous = runtime::FindKiBField(*status, "RssAnon");
  // Kernel threads list none of these: no counters then.
  if (!resident || !peak || !anonymous) return info;
  uint64_t swapped = runtime::FindKiBField(*status, "VmSwap").value_or(0);
  info.working_set_size = *resident << 10;
  info.peak_working_set_size = *peak << 10;
  info.private_bytes = (*anonymous + swapped) << 10;
  return info;
}

ProcessIntegrityLevel ProcessMetric::GetProcessIntegrityLevel() const {
  std::optional<std::string> status = ReadStatus(process.Pid());
  if (!status) return ProcessIntegrityLevel::kUndetermined;
  if (IsConfinedBeyondThisProcess(*status)) return ProcessIntegrityLevel::kLow;
  // "Uid:" lists the real, effective, saved and file-system user ids.
  std::vector<std::string> uids =
      base::SplitString(StatusField(*status, "Uid"), "\t ", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  int effective_uid = -1;
  if (uids.size() < 2 || !base::StringToInt(uids[1], &effective_uid)) return ProcessIntegrityLevel::kUndetermined;
  return effective_uid == 0 ? ProcessIntegrityLevel::kHigh : ProcessIntegrityLevel::kMedium;
}

// static
bool ProcessMetric::IsSandboxed(ProcessIntegrityLevel level) {
  return level == ProcessIntegrityLevel::kUntrusted || level == ProcessIntegrityLevel::kLow;
}

}  // namespace api
