#pragma once

namespace content {

// The id of no child process: ids that GenerateChildProcessId gives start at 1.
inline constexpr int kInvalidChildProcessId = -1;

// A child process id not used before in this process: renderer hosts and other child hosts share them.
// Any thread.
int GenerateChildProcessId();

}  // namespace content
