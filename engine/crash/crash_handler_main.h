#pragma once

// The main function of the crash-handler process.
//
// On Linux a crashing process writes its own report (crash_reporting.h), so the handler has little to do:
// it makes sure the crash database directory exists, so that reports have a place, and then stays until
// every client it watches (ClientProcessWatcher) has ended. It writes nothing else.

#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/process/command_line.h"

namespace crash {

// Returns 0 once no watched client is left (at once when none is watched), and 1, without waiting, when
// `database_path` is empty or the directory cannot be created. `process_type_switch` and
// `database_path_switch` name the switches that the launcher put on `command_line` for itself; the Linux
// handler takes no options of its own, so the rest of the command line is not read.
int RunCrashHandlerMain(const base::CommandLine& command_line, const base::FilePath& database_path,
                        std::string_view process_type_switch, std::string_view database_path_switch);

}  // namespace crash
