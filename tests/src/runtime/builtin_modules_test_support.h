#pragma once

// Scripts of a test executable load the runtime's built-in modules (process._linkedBinding) as the runtime's own
// scripts do. The script runtime links module records only before its process-wide initialisation, which the
// executable's main performs before the first test, so a test executable registers the lists it needs while it
// starts up, from the initialiser of an inline variable in a header of its own:
//
//   inline const bool kCommonModulesRegistered =
//       runtime::test::RegisterBuiltinModulesAtStartUp({api::CommonBuiltinModules()});
//
// The process type is the one the process was started with (from its command line), as the runtime itself
// registers at the top of main. Once per test executable.

#include <initializer_list>

#include "engine/base/process/command_line.h"
#include "src/runtime/builtin_module_registration.h"
#include "tests/src/runtime/process_type_test_support.h"

namespace runtime::test {

inline bool RegisterBuiltinModulesAtStartUp(std::initializer_list<BuiltinModuleList> lists) {
  if (!base::CommandLine::InitializedForCurrentProcess()) {
    base::CommandLine::Init(0, nullptr);
    base::CommandLine::ForCurrentProcess()->InitFromArgv(OwnArguments());
  }
  for (BuiltinModuleList list : lists) AddBuiltinModuleList(list);
  RegisterBuiltinModules();
  return true;
}

}  // namespace runtime::test
