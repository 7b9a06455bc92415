#pragma once

// Registers the modules of every process type (builtin_modules.inc) when this test executable starts, for the
// tests that load them from scripts.

#include "src/common/api/builtin_modules.h"
#include "tests/support/builtin_modules_test_support.h"

namespace api::test {

inline const bool kCommonModulesRegistered =
    testing_support::RegisterBuiltinModulesAtStartUp({api::CommonBuiltinModules()});

}  // namespace api::test
