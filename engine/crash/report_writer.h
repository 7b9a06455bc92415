#pragma once

// The text of a crash report (the format is described in the README, "Crash reports"):
//
//   crash-report 1
//   [crash]
//   signal=SIGSEGV
//   ...
//   [annotations]
//   prod=Kestrane
//   ...
//   [crash-keys]
//   some-key=some value
//
// Every line after the header is a section name in brackets or "key=value". Keys and values are escaped so
// that each entry stays on one line and splits at its first '=': a backslash becomes "\\", line feed, carriage
// return and tab become "\n", "\r" and "\t", other control bytes "\xHH"; in keys '=' is written "\x3d" and a
// leading '[' "\x5b". Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace crash {

inline constexpr char kReportHeaderLine[] = "crash-report 1";
// A finished report is "<dump directory>/crash-<time>-<pid>-<thread>.report"; it is written under the same name
// with kPartialReportSuffix appended and renamed once complete, so readers never see half a report.
inline constexpr char kReportFileExtension[] = ".report";
inline constexpr char kPartialReportSuffix[] = ".partial";
inline constexpr char kCrashSection[] = "crash";
inline constexpr char kAnnotationsSection[] = "annotations";
inline constexpr char kCrashKeysSection[] = "crash-keys";

// What is known about the crash itself.
struct CrashSignalInfo {
  int signal_number = 0;
  int signal_code = 0;
  uintptr_t fault_address = 0;
  pid_t process_id = 0;
  pid_t thread_id = 0;
  // Seconds since the Unix epoch.
  int64_t time = 0;
};

// Appends one escaped "key=value" line. For preparing the annotations section ahead of a crash; not
// async-signal-safe.
void AppendReportEntry(std::string* section, std::string_view key, std::string_view value);

// Writes a whole report to `fd`: the header, the [crash] section from `info`, the [annotations] section
// (`annotations_section`, lines prepared by AppendReportEntry) and the [crash-keys] section with every
// annotation of the process's list that has a value. Async-signal-safe: it writes through a buffer on the
// stack with write(2) and allocates nothing. False when a write failed.
bool WriteCrashReport(int fd, const CrashSignalInfo& info, std::string_view annotations_section);

// "SIGSEGV" and so on for the signals that end a process with a report; null for others.
const char* CrashSignalName(int signal_number);

}  // namespace crash
