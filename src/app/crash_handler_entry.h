#pragma once

// The crash-handler road of the executable: the process that the crash reporter starts beside a client.

#include "engine/base/process/command_line.h"

namespace app {

// The two switches that the crash handler's launcher passes (besides its process type,
// runtime::kCrashHandlerProcessType): the client's data (the client's process id) and the crash database directory.
inline constexpr char kCrashClientDataSwitch[] = "crash-client-handle";
inline constexpr char kCrashDatabasePathSwitch[] = "crash-db-path";

// Runs the crash handler's main function and returns its exit code. While the client named by the client
// data runs, the handler waits for it; an unreadable client data value, or a client that cannot be watched,
// only means that the handler runs without waiting for it.
int RunCrashHandlerProcess(const base::CommandLine& command_line);

}  // namespace app
