#pragma once

// The plain script-runtime road: with its fuse on and KESTRANE_SCRIPT_RUNTIME in the environment, the
// executable is a command-line script runtime (the embedded Node with the runtime's built-in modules and
// crash reporting, no engine, no windows):
//
//   KESTRANE_SCRIPT_RUNTIME= kestrane [runtime flags] script.js [arguments]
//
// The exit code is the script's: the code given to process.exit(), else process.exitCode, else 0. Other ends:
//   1  the command line cannot be used (logged as kUnusableCommandLineMessage)
//   9  an argument names a refused flag (refused_script_runtime_flags.h), before the runtime starts
//   the runtime's own code when its initialisation ends early (--version, --help, a bad runtime option)

#include <node.h>

namespace app {

// The road initialises the script runtime first and the engine after it, with these flags: the engine and its
// platform are left to the embedder, whose ScriptEnvironment does both.
inline constexpr node::ProcessInitializationFlags::Flags kScriptRuntimeInitializationFlags =
    static_cast<node::ProcessInitializationFlags::Flags>(node::ProcessInitializationFlags::kNoInitializeV8 |
                                                         node::ProcessInitializationFlags::kNoInitializeNodeV8Platform);
static_assert(kScriptRuntimeInitializationFlags == 192);

inline constexpr char kUnusableCommandLineMessage[] = "The command line cannot be used.";
inline constexpr int kUnusableCommandLineExitCode = 1;
inline constexpr int kRefusedFlagExitCode = 9;

// Runs the road with main()'s arguments (UTF-8, program path first) and returns the exit code. Once per
// process, on the main thread, with a base::AtExitManager alive and the process command line not yet set up.
int RunAsScriptRuntime(int argc, const char* const* argv);

}  // namespace app
