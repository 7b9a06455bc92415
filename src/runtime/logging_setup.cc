#include "src/runtime/logging_setup.h"

#include <string>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/string_number_conversions.h"
#include "src/runtime/process_type_switch.h"

namespace runtime {
namespace {

// The logging switch's value, else the logging variable's; nullopt when neither is present.
std::optional<std::string> LoggingValue(const base::CommandLine& command_line, const base::Environment& environment) {
  if (command_line.HasSwitch(kEnableLoggingSwitch)) return command_line.GetSwitchValueNative(kEnableLoggingSwitch);
  std::string value;
  if (environment.GetVar(kEnableLoggingVariable, &value)) return value;
  return std::nullopt;
}

uint32_t Destination(const base::CommandLine& command_line, bool early) {
  const std::optional<std::string> value = LoggingValue(command_line, *base::Environment::Create());
  if (!value) return logging::LOG_NONE;
  if (IsLogFileGiven(command_line)) return logging::LOG_TO_FILE;
  // The early call comes before the application could have chosen its log directory, so a default log file
  // opened then would land in the wrong place: the early messages go to standard error instead.
  if (*value == kLogToFileWord && !early) return logging::LOG_TO_FILE;
  return logging::LOG_TO_STDERR | logging::LOG_TO_SYSTEM_DEBUG_LOG;
}

std::optional<logging::LogSeverity> MinLevel(const base::CommandLine& command_line) {
  // A negative minimum means verbose logging was asked for some other way; a coarser level must not undo it.
  if (!command_line.HasSwitch(kLogLevelSwitch) || logging::GetMinLogLevel() < 0) return std::nullopt;
  int level = 0;
  if (!base::StringToInt(command_line.GetSwitchValueNative(kLogLevelSwitch), &level)) return std::nullopt;
  if (level < logging::LOGGING_INFO || level > logging::LOGGING_FATAL) return std::nullopt;
  return level;
}

}  // namespace

bool IsLogFileGiven(const base::CommandLine& command_line) {
  if (!command_line.GetSwitchValueNative(kLogFileSwitch).empty()) return true;
  std::string value;
  return base::Environment::Create()->GetVar(kLogFileVariable, &value) && !value.empty();
}

base::FilePath ResolveLogFilePath(const base::CommandLine& command_line) {
  const std::string from_switch = command_line.GetSwitchValueNative(kLogFileSwitch);
  if (!from_switch.empty()) return base::FilePath(from_switch);
  std::string from_variable;
  if (base::Environment::Create()->GetVar(kLogFileVariable, &from_variable) && !from_variable.empty()) {
    return base::FilePath(from_variable);
  }
  base::FilePath logs;
  if (base::PathService::Get(base::DIR_LOGS, &logs)) return logs.Append(kDefaultLogFileName);
  return base::FilePath(kDefaultLogFileName);
}

LoggingSetUp ComputeLoggingSetUp(const base::CommandLine& command_line, bool early) {
  const bool child_process = !command_line.GetSwitchValueNative(kProcessTypeSwitch).empty();
  LoggingSetUp set_up;
  logging::LoggingSettings& settings = set_up.settings;
  settings.logging_dest = Destination(command_line, early);
  set_up.min_level = MinLevel(command_line);
  const bool to_file = settings.logging_dest & logging::LOG_TO_FILE;
  if (to_file) settings.log_file_path = ResolveLogFilePath(command_line).NormalizePathSeparators().value();
  settings.lock_log = to_file ? logging::LOCK_LOG_FILE : logging::DONT_LOCK_LOG_FILE;
  // One file serves the whole run: the main process starts it anew once, and every later writer (its
  // children, and its own late call when the file was named explicitly and so already opened early) appends.
  bool append = child_process || (!early && IsLogFileGiven(command_line));
  settings.delete_old = append ? logging::APPEND_TO_OLD_LOG_FILE : logging::DELETE_OLD_LOG_FILE;
  return set_up;
}

void SetUpLogging(const base::CommandLine& command_line, bool early) {
  const LoggingSetUp set_up = ComputeLoggingSetUp(command_line, early);
  if (set_up.min_level) logging::SetMinLogLevel(*set_up.min_level);
  if (!logging::InitLogging(set_up.settings)) PLOG(ERROR) << kLoggingFailureText;
  logging::SetLogItems(/*enable_process_id=*/true, /*enable_thread_id=*/false, /*enable_timestamp=*/true,
                       /*enable_tickcount=*/false);
}

}  // namespace runtime
