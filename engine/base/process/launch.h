#pragma once

// Starting programs. The program runs directly (posix_spawn), never through a shell, so arguments reach it
// exactly as given: no word splitting, quoting or expansion.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/process.h"

namespace base {

struct LaunchOptions {
  // Wait for the program to end before returning; the returned Process then holds its exit code.
  bool wait = false;

  // Starts the child with an empty environment instead of a copy of this process's.
  bool clear_environment = false;
  // Applied on top: a value sets the variable (an empty value too), nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment;

  // The child's working directory; empty keeps this process's. A relative program path is still taken
  // relative to this process's directory.
  FilePath current_directory;

  // Descriptors the child gets, as (descriptor here, number in the child). The child has its standard input,
  // output and error from this process unless they are remapped, and no other descriptor: everything else
  // is closed in the child whatever its close-on-exec flag says.
  std::vector<std::pair<int, int>> fds_to_remap;
};

// Starts argv[0] (searched in this process's PATH when it holds no '/') with `argv`. The returned Process is
// invalid when the program could not be started (not found, not executable, a bad remap).
Process LaunchProcess(const std::vector<std::string>& argv, const LaunchOptions& options);
Process LaunchProcess(const CommandLine& command_line, const LaunchOptions& options);

// Runs the program to its end and collects its standard output. True when it started and exited with code 0;
// `output` gets what it wrote in either case.
bool GetAppOutput(const std::vector<std::string>& argv, std::string* output);
bool GetAppOutput(const CommandLine& command_line, std::string* output);

}  // namespace base
