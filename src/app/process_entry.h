#pragma once

// The executable's entry: one executable serves every role, and the entry picks the road.
//
//   1. With the run-as-script-runtime fuse on and runtime::kScriptRuntimeVariable in the environment (any
//      value, an empty one too): the plain script runtime (script_runtime_main.h).
//   2. With --type=crash-handler: the crash handler (crash_handler_entry.h).
//   3. Otherwise the main-process road, which starts the engine for every other process type. It first
//      refuses a command line with anything behind a URL-like argument (CheckCommandLineArguments)
//      with exit code -1, then keeps the raw arguments (runtime::ProcessArguments) and runs the engine's main
//      function with the runtime's main delegate (main_delegate.h).
//
// The value the road returns is the process's exit code.

#include "src/app/prebuilt_code_caches.h"

namespace app {

// Set, the main-process road does not attach the standard streams to the parent's console. That attachment is a
// Windows step (a GUI program has no streams of its own); a Linux process inherits its parent's streams, so on
// Linux the step does nothing and the variable has no effect.
inline constexpr char kNoAttachConsoleVariable[] = "KESTRANE_NO_ATTACH_CONSOLE";

inline constexpr int kRefusedCommandLineExitCode = -1;

// Runs in place of the engine's main function on the main-process road; null restores it. The engine's main
// function starts the script engine, which a process can do only once: tests of the road's own steps use this.
using EngineMainForTesting = int (*)();
void SetEngineMainForTesting(EngineMainForTesting engine_main);

// Runs the chosen road with main()'s arguments (UTF-8, program path first) and returns the exit code. main()
// passes the built fuse and the executable's code caches, of which the road's set goes to the runtime; tests
// pass either fuse value and no caches. Once per process, on the main thread.
int ProcessEntry(int argc, const char* const* argv, bool run_as_script_runtime_fuse,
                 const PrebuiltCodeCacheSets& code_caches = {});

}  // namespace app
