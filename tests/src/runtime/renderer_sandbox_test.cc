/*
 * Tests that a renderer is sandboxed unless the disabling switch is given alone, whatever the
 * order of the switches.
 */
#include "src/runtime/renderer_sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime {
namespace {

TEST(RendererSandboxTest, TheEnablingSwitchWinsOverTheDisablingOne) {
  struct SandboxCase {
    std::vector<std::string> switches;
    bool sandboxed;
  };
  // The last row begins with the disabling switch but is a longer name, so it must not count as
  // that switch.
  const SandboxCase cases[] = {
      {{}, true},
      {{"--no-sandbox"}, false},
      {{"--enable-sandbox"}, true},
      {{"--no-sandbox", "--enable-sandbox"}, true},
      {{"--enable-sandbox", "--no-sandbox"}, true},
      {{"--no-sandboxes"}, true},
  };
  for (const SandboxCase& test_case : cases) {
    // Each row builds its own command line and leaves that of the test process alone, so no switch
    // carries over to the next row.
    std::vector<std::string> argv = {"/usr/bin/kestrane", "--type=renderer"};
    argv.insert(argv.end(), test_case.switches.begin(), test_case.switches.end());
    SCOPED_TRACE(::testing::PrintToString(argv));
    EXPECT_EQ(IsRendererSandboxed(base::CommandLine(argv)), test_case.sandboxed);
  }
}

}  // namespace
}  // namespace runtime
