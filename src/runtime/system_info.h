#pragma once

// Facts about the machine and its operating system, as the process bindings report them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// In KiB, as /proc/meminfo gives them. `free` is memory not used at all, not even as disk cache.
struct SystemMemoryInfo {
  uint64_t total_kib = 0;
  uint64_t free_kib = 0;
  uint64_t swap_total_kib = 0;
  uint64_t swap_free_kib = 0;
};

// False, with `info` untouched, when the figures cannot be read.
bool GetSystemMemoryInfo(SystemMemoryInfo* info);

// The kernel's release, e.g. "6.1.0-18-amd64"; empty when it cannot be read.
std::string OperatingSystemVersion();

// Processors online now; at least 1.
int NumberOfProcessors();

// The value of the line "<name>:   1234 kB" of a /proc text such as /proc/meminfo or /proc/<pid>/status.
std::optional<uint64_t> FindKiBField(std::string_view text, std::string_view name);

}  // namespace runtime
