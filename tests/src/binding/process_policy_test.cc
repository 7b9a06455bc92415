#include "src/binding/process_policy.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace binding {
namespace {

constexpr ProcessPolicy kMainProcess = {.explicit_microtasks = true, .isolate_shared_across_threads = true};
constexpr ProcessPolicy kChildProcess = {.explicit_microtasks = false, .isolate_shared_across_threads = false};

// This executable installs no policy: what it sees is the default.
TEST(ProcessPolicy, TheDefaultIsTheMainProcesss) { EXPECT_EQ(GetProcessPolicy(), kMainProcess); }

// Each case installs in a fresh process: the policy of this one must stay the default for the other tests.
class ProcessPolicyDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessPolicyDeathTest, InstallingTheSamePolicyAgainKeepsIt) {
  for (const ProcessPolicy& policy : {kChildProcess, kMainProcess}) {
    SCOPED_TRACE(policy.explicit_microtasks ? "main process" : "child process");
    EXPECT_EXIT(
        {
          InstallProcessPolicy(policy);
          InstallProcessPolicy(policy);
          std::exit(GetProcessPolicy() == policy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(ProcessPolicyDeathTest, InstallingAnotherPolicyStopsTheProcess) {
  struct {
    ProcessPolicy first;
    ProcessPolicy second;
  } cases[] = {
      {kChildProcess, kMainProcess},
      // The default installed on purpose is installed: it cannot be replaced either.
      {kMainProcess, kChildProcess},
      // Each half of the policy counts on its own.
      {kChildProcess, {.explicit_microtasks = false, .isolate_shared_across_threads = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first " << c.first.explicit_microtasks
                                      << c.first.isolate_shared_across_threads << ", second "
                                      << c.second.explicit_microtasks << c.second.isolate_shared_across_threads);
    EXPECT_DEATH(
        {
          InstallProcessPolicy(c.first);
          InstallProcessPolicy(c.second);
        },
        "the process policy of the binding layer is installed once");
  }
}

}  // namespace
}  // namespace binding
