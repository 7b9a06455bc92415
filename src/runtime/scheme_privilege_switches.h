#pragma once

// The switches through which the main process tells its children which custom schemes scripts gave which
// privileges: one switch per privilege, its value the schemes joined with content::kSchemeListSeparator
// (engine/content/common/content_switches.h). The main process appends them to its own command line; the browser client
// copies them to child processes.

#include <string>
#include <vector>

#include "engine/base/process/command_line.h"

namespace runtime {

inline constexpr char kTrustworthySchemesSwitch[] = "privileged-trustworthy";
inline constexpr char kCspExemptSchemesSwitch[] = "privileged-csp-exempt";
inline constexpr char kCorsSchemesSwitch[] = "privileged-cors";
inline constexpr char kFetchSchemesSwitch[] = "privileged-fetch";
inline constexpr char kWorkerSchemesSwitch[] = "privileged-workers";
inline constexpr char kStandardSchemesSwitch[] = "privileged-standard";
inline constexpr char kStreamingSchemesSwitch[] = "privileged-streaming";
inline constexpr char kCodeCacheSchemesSwitch[] = "privileged-code-cache";

// The schemes one of the switches lists, in order: pieces trimmed, empty ones dropped; none without it.
std::vector<std::string> SchemesFromSwitch(const base::CommandLine& command_line, const char* switch_name);

}  // namespace runtime
