#pragma once

// The base library's logging, configured from the command line and the environment.
//
// Logging is off unless the logging switch or the logging variable is present; their value picks the
// destination: kLogToFileWord writes to a log file, anything else (an empty value too) to standard error. A
// log file named by the log-file switch or variable always wins. The main process sets logging up twice:
// early, before any application script has run, and late, once the main script environment exists. Child
// processes set it up once.
//
//   --enable-logging            standard error
//   --enable-logging=file       the default log file (standard error in the main process's early call)
//   --log-file=<path>           with logging on: that file
//   --log-level=<0..3>          the minimum severity (info, warning, error, fatal)

#include <optional>

#include "engine/base/files/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"

namespace runtime {

inline constexpr char kEnableLoggingSwitch[] = "enable-logging";
inline constexpr char kLogFileSwitch[] = "log-file";
inline constexpr char kLogLevelSwitch[] = "log-level";
inline constexpr char kEnableLoggingVariable[] = "KESTRANE_ENABLE_LOGGING";
inline constexpr char kLogFileVariable[] = "KESTRANE_LOG_FILE";
// The logging value that sends logs to a file.
inline constexpr char kLogToFileWord[] = "file";
// The log file when none is named, inside base::DIR_LOGS.
inline constexpr char kDefaultLogFileName[] = "kestrane_debug.log";
// Logged, with the reason, when the log file cannot be opened.
inline constexpr char kLoggingFailureText[] = "Failed to init logging";

// What SetUpLogging applies: the settings for logging::InitLogging and, when the log-level switch gave a
// usable value, the minimum level.
struct LoggingSetUp {
  logging::LoggingSettings settings;
  std::optional<logging::LogSeverity> min_level;
};

// Computes the set-up from `command_line`, the environment and the current minimum level, without applying
// it. `early` is true only for the main process's first call.
LoggingSetUp ComputeLoggingSetUp(const base::CommandLine& command_line, bool early);

// Computes the set-up and applies it: minimum level, logging::InitLogging, and the line prefix (process id
// and time stamp). A log file that cannot be opened is reported as an error (logging falls back to standard
// error).
void SetUpLogging(const base::CommandLine& command_line, bool early);

// True when the log-file switch has a non-empty value or, failing that, the log-file variable has one.
bool IsLogFileGiven(const base::CommandLine& command_line);

// The named log file (the switch's value, else the variable's), else kDefaultLogFileName inside
// base::DIR_LOGS, else the bare kDefaultLogFileName (relative to the current directory).
base::FilePath ResolveLogFilePath(const base::CommandLine& command_line);

}  // namespace runtime
