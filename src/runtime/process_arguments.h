#pragma once

// The arguments of the main-process road exactly as the process received them (program path first, nothing
// parsed), kept as UTF-16 text for the code that hands them on: the script runtime's argument list of the
// main process and the relaunch of the application.
//
// Filled once on the main thread by the entry, just before the main-process road starts the engine, and only
// read afterwards, so it takes no lock. Empty on the script-runtime and crash-handler roads.

#include <string>
#include <vector>

namespace runtime {

class ProcessArguments {
 public:
  ProcessArguments() = delete;

  // Replaces the kept list with copies of `count` NUL-terminated UTF-16 strings.
  static void Init(int count, const char16_t* const* arguments);
  static const std::vector<std::u16string>& Get();
};

}  // namespace runtime
