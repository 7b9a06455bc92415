/*
 * Tests that the script runtime is chosen only when the fuse is on and the variable is present,
 * whatever its value.
 */
#include "src/runtime/run_as_script_runtime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/process/environment.h"
#include "tests/support/scoped_environment_variable.h"

namespace runtime {
namespace {

TEST(RunAsScriptRuntime, NeedsTheFuseAndThePresenceOfTheVariable) {
  // One object serves all rows although the variable changes after its creation, so the lookup has
  // to see the state at the time of the call.
  const auto environment = base::Environment::Create();
  struct {
    std::optional<std::string> value;
    bool fuse;
    bool script_runtime;
  } cases[] = {
      {"", true, true},  // present but empty counts
      {"1", true, true},
      {"0", true, true},  // the value is never read
      {std::nullopt, true, false},
      {"1", false, false},
      {"", false, false},
      {std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so the setting of one row has ended before the next begins.
    testing_support::ScopedEnvironmentVariable variable(kScriptRuntimeVariable, c.value);
    EXPECT_EQ(ShouldRunAsScriptRuntime(c.fuse, *environment), c.script_runtime)
        << "value " << c.value.value_or("(absent)") << ", fuse " << c.fuse;
  }
}

}  // namespace
}  // namespace runtime
