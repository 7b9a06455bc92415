#pragma once

// Which role this process plays, read from the "type" switch of the process command line. The main (browser)
// process has no such switch; the engine starts its children with their type ("renderer", "utility", ...).

#include <string>

namespace runtime {

// The "type" switch's value, read anew on every call; empty for the main process, and also when the process
// command line has not been set up (a process started without switches is the main process).
std::string GetProcessType();

// Each answer is computed on the first call, from any thread, and kept for the life of the process: later
// changes to the command line do not change it.
bool IsBrowserProcess();
bool IsRendererProcess();
bool IsUtilityProcess();

}  // namespace runtime
