#pragma once

// Crash reporting inside a process: once started, a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, so a
// failed CHECK too) leaves a report in the client's crash-dump directory, then the process dies of the same
// signal as it would have without reporting. Reports carry the process annotations gathered here at start
// and every annotation that has a value at the moment of the crash (annotation.h). Format: report_writer.h.
//
// The report is written by the crashing process itself, from a signal handler; on Linux no separate handler
// process is needed for that (crash_handler_main.h describes what the handler process does here).

#include <string_view>

namespace crash {

// The annotations every report of the process carries besides the client's own.
inline constexpr char kProductNameAnnotation[] = "prod";
inline constexpr char kVersionAnnotation[] = "ver";
inline constexpr char kProcessTypeAnnotation[] = "ptype";
// The "ptype" of the main process, which has no process type of its own.
inline constexpr char kMainProcessType[] = "browser";

// Starts reporting for a process of `process_type` (empty for the main process) with the registered client
// (SetCrashReporterClient; stops the process when there is none). `initial_client` is the process that
// starts crash reporting for the others; any other process reports only when the client enables its type.
//
// Reads, once: the dump directory (created when missing, made absolute), the product name and version
// ("prod", "ver"), the client's process annotations (which may replace those two) and the process type
// ("ptype"). Calling again replaces what was read. Installs the signal handlers on the first successful
// call, with an alternate signal stack for the calling thread so that a stack overflow there is reported
// too. Handlers that others installed for these signals before are replaced, not chained.
//
// False, with nothing installed or changed, when the type is not enabled or there is no usable directory.
bool InitializeCrashReporting(bool initial_client, std::string_view process_type);

// Writes a report of the running process as if it had crashed (signal number 0, no signal name) and goes on;
// for a process about to be ended on request. False when reporting has not started.
bool WriteReportWithoutCrashing();

}  // namespace crash
