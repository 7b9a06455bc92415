/*
 * Reads the machine's figures from the system anew on each call: memory from /proc/meminfo, the
 * release from uname, the processor count from sysconf. GetSystemMemoryInfo reads the file once
 * and hands the same text to FindKiBField for each figure, so the four belong together.
 */
#include "src/runtime/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <sstream>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"

namespace runtime {

bool GetSystemMemoryInfo(SystemMemoryInfo* info) {
  std::string meminfo;
  if (!base::ReadFileToString(base::FilePath("/proc/meminfo"), &meminfo)) return false;
  std::optional<uint64_t> total = FindKiBField(meminfo, "MemTotal");
  std::optional<uint64_t> free = FindKiBField(meminfo, "MemFree");
  std::optional<uint64_t> swap_total = FindKiBField(meminfo, "SwapTotal");
  std::optional<uint64_t> swap_free = FindKiBField(meminfo, "SwapFree");
  // One absent field fails the whole call, so a caller gets no partly filled result.
  if (!total || !free || !swap_total || !swap_free) return false;
  *info = {.total_kib = *total, .free_kib = *free, .swap_total_kib = *swap_total, .swap_free_kib = *swap_free};
  return true;
}

std::string OperatingSystemVersion() {
  utsname name{};
  if (uname(&name) != 0) return std::string();
  return name.release;
}

int NumberOfProcessors() {
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

std::optional<uint64_t> FindKiBField(std::string_view text, std::string_view name) {
  for (size_t line_start = 0; line_start < text.size();) {
    size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    std::string_view line = text.substr(line_start, line_end - line_start);
    // Moves on before the `continue` below. After a last line with no newline this is text.size()
    // + 1, which ends the loop.
    line_start = line_end + 1;
    // The size test keeps line[name.size()] in range, and the colon makes the match exact: "Mem"
    // does not match "MemTotal:", whose character 3 is 'T'.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
    std::istringstream value{std::string(line.substr(name.size() + 1))};
    uint64_t kib = 0;
    std::string unit;
    // The first line with the name decides: a malformed value ends the search.
    if (!(value >> kib >> unit) || unit != "kB") return std::nullopt;
    return kib;
  }
  return std::nullopt;
}

}  // namespace runtime
