#pragma once

// Writing a crash report of the running process without ending it, for a process whose end the main process
// asks for. The embedder installs the writer once crash reporting runs; without one nothing is written.

namespace content {

using ProcessDumpWriter = void (*)();

void SetProcessDumpWriter(ProcessDumpWriter writer);
// Runs the installed writer; false when there is none.
bool WriteProcessDump();

}  // namespace content
