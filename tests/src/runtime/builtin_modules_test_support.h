#pragma once

// Scripts of this test executable load the runtime's built-in modules (process._linkedBinding) as the runtime's
// own scripts do. The script runtime links module records only before its process-wide initialisation, which
// this executable's main performs before the first test, so including this header registers them while the
// executable starts up: from the command line, and so with the process type, that the process was started with,
// as the runtime itself does at the top of main.

#include "engine/base/process/command_line.h"
#include "src/runtime/builtin_module_registration.h"
#include "tests/src/runtime/process_type_test_support.h"

namespace runtime::test {

inline const bool kBuiltinModulesRegistered = [] {
  if (!base::CommandLine::InitializedForCurrentProcess()) {
    base::CommandLine::Init(0, nullptr);
    base::CommandLine::ForCurrentProcess()->InitFromArgv(OwnArguments());
  }
  RegisterBuiltinModules();
  return true;
}();

}  // namespace runtime::test
