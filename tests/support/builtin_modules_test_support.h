#pragma once

// Scripts of a test executable load the runtime's built-in modules (process._linkedBinding) as the runtime's own
// scripts do. The script runtime links module records only before its process-wide initialisation, which the
// executable's main performs before the first test, so a test executable registers the lists it needs while it
// starts up, from the initialiser of an inline variable in a header of its own:
//
//   inline const bool kCommonModulesRegistered =
//       testing_support::RegisterBuiltinModulesAtStartUp({api::CommonBuiltinModules()});
//
// The process type is the one the process was started with (from its command line), as the runtime itself
// registers at the top of main. Once per test executable.

#include <initializer_list>

#include "engine/base/process/command_line.h"
#include "src/runtime/builtin_module_registration.h"
#include "tests/support/process_type_test_support.h"

namespace testing_support {

inline bool RegisterBuiltinModulesAtStartUp(std::initializer_list<runtime::BuiltinModuleList> lists) {
  if (!base::CommandLine::InitializedForCurrentProcess()) {
    base::CommandLine::Init(0, nullptr);
    base::CommandLine::ForCurrentProcess()->InitFromArgv(OwnArguments());
  }
  for (runtime::BuiltinModuleList list : lists) runtime::AddBuiltinModuleList(list);
  runtime::RegisterBuiltinModules();
  return true;
}

}  // namespace testing_support
