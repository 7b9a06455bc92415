#include "src/runtime/binding_policy_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "src/binding/process_policy.h"
#include "tests/support/process_type_test_support.h"

namespace runtime {
namespace {

constexpr char kReportSwitch[] = "report-binding-policy";
constexpr char kReportArgument[] = "--report-binding-policy";

std::string Policy() {
  const binding::ProcessPolicy policy = binding::GetProcessPolicy();
  return "explicit_microtasks=" + std::to_string(policy.explicit_microtasks) +
         " isolate_shared_across_threads=" + std::to_string(policy.isolate_shared_across_threads);
}

// Runs in the children started below: sets the policy up, then again after the command line has changed.
TEST(BindingPolicySetupChild, Report) {
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kReportSwitch)) {
    GTEST_SKIP() << "runs in the children of BindingPolicySetup.FollowsTheRoleOfTheProcess";
  }
  SetUpBindingPolicy();
  printf("policy: %s\n", Policy().c_str());
  // The role was decided once: setting up again installs the same policy, which the binding layer accepts.
  base::CommandLine::ForCurrentProcess()->AppendSwitchASCII("type", "utility");
  SetUpBindingPolicy();
  printf("again: %s\n", Policy().c_str());
}

TEST(BindingPolicySetup, FollowsTheRoleOfTheProcess) {
  const std::string kMainProcess = "explicit_microtasks=1 isolate_shared_across_threads=1";
  const std::string kChildProcess = "explicit_microtasks=0 isolate_shared_across_threads=0";
  const struct {
    std::vector<std::string> switches;
    std::string policy;
  } kCases[] = {
      {{}, kMainProcess},
      {{"--type="}, kMainProcess},
      {{"--type=renderer"}, kChildProcess},
      {{"--type=utility"}, kChildProcess},
      // Every other child too: only the main process's isolate is reached from other threads.
      {{"--type=gpu-process"}, kChildProcess},
  };
  for (const auto& test_case : kCases) {
    std::vector<std::string> switches = test_case.switches;
    switches.push_back(kReportArgument);
    SCOPED_TRACE(switches.front());
    testing_support::ChildRun run = testing_support::RunTestsInChild("BindingPolicySetupChild.Report", switches);
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    EXPECT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find("policy: " + test_case.policy + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("again: " + test_case.policy + "\n"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace runtime
