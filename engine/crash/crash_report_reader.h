#pragma once

// Reading back the reports that crashing processes leave in a dump directory (format: report_writer.h).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/files/file_path.h"

namespace crash {

struct CrashReport {
  // The [crash] section: signal, signal-number, signal-code, fault-address, pid, thread, time.
  std::map<std::string, std::string> crash;
  // The [annotations] section: what the process set once at start ("prod", "ver", "ptype", ...).
  std::map<std::string, std::string> annotations;
  // The [crash-keys] section: every key that had a value. A key set twice under one name keeps the value
  // that comes last in the file.
  std::map<std::string, std::string> crash_keys;
};

// Nullopt when `text` is not a report of this format: a wrong header line, an unknown section, an entry
// outside a section or without '=', or a broken escape.
std::optional<CrashReport> ParseCrashReport(std::string_view text);
std::optional<CrashReport> ReadCrashReport(const base::FilePath& path);

// The finished reports in `directory` (half-written ones are left out), sorted by file name.
std::vector<base::FilePath> ListCrashReports(const base::FilePath& directory);

}  // namespace crash
