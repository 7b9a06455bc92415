#pragma once

// Script-runtime flags that the plain script-runtime road refuses. Each makes the script runtime's own main
// function do something other than run the given script (build a start-up snapshot, process a profile, run
// the test runner, supervise the script in watch mode); this runtime always starts the script itself, so such
// a flag would be silently ignored, and a run with --test would even look like a passing test run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Sorted in byte order, as written on the command line.
inline constexpr std::string_view kRefusedScriptRuntimeFlags[] = {
    "--build-snapshot", "--prof-process", "--test", "--watch", "--watch-path",
};

// The log line of a refused flag is kRefusedFlagMessagePrefix + the flag + kRefusedFlagMessageSuffix.
inline constexpr char kRefusedFlagMessagePrefix[] = "Script-runtime flag \"";
inline constexpr char kRefusedFlagMessageSuffix[] = "\" is not allowed in this mode";

// The first of `arguments` (all of them, the program and the script's own arguments too) whose name, the text
// before its first "=", is a refused flag: exactly, case-sensitively. Nullopt when none is.
std::optional<std::string_view> FindRefusedScriptRuntimeFlag(const std::vector<std::string>& arguments);

}  // namespace app
