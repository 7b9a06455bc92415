#include "src/app/main_delegate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/command_line.h"
#include "engine/content/app/content_main_params.h"
#include "src/binding/process_policy.h"
#include "src/renderer/sandboxed_renderer_client.h"
#include "src/renderer/script_integrated_renderer_client.h"
#include "src/runtime/path_keys.h"
#include "tests/support/process_type_test_support.h"

namespace app {
namespace {

class MainDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override { base::CommandLine::Reset(); }
  void TearDown() override { base::CommandLine::Reset(); }

  void InitCommandLine(const std::vector<std::string>& argv) {
    std::vector<const char*> pointers;
    for (const std::string& argument : argv) pointers.push_back(argument.c_str());
    ASSERT_TRUE(base::CommandLine::Init(static_cast<int>(pointers.size()), pointers.data()));
  }
};

// Only the exact type runs the relauncher (which, without a parent handle, fails with its own code); every
// other type goes back to the engine's own main.
TEST_F(MainDelegateTest, OnlyTheExactRelauncherTypeRunsTheRelauncher) {
  InitCommandLine({"/usr/bin/kestrane", "--type=relauncher"});
  MainDelegate delegate;
  const struct {
    const char* type;
    bool runs_relauncher;
  } kCases[] = {{"relauncher", true}, {"relauncherx", false}, {"Relauncher", false},
                {"relaunch", false},  {"renderer", false},    {"", false}};
  for (const auto& test_case : kCases) {
    std::variant<int, content::ContentMainParams> run =
        delegate.RunProcess(test_case.type, content::ContentMainParams(&delegate));
    EXPECT_EQ(std::holds_alternative<int>(run), test_case.runs_relauncher) << test_case.type;
  }
}

TEST_F(MainDelegateTest, EngineBuildsTheFeatureListAndLocksSchemesOnlyInChildProcesses) {
  MainDelegate delegate;
  EXPECT_FALSE(delegate.ShouldCreateFeatureList(content::InvokedIn::kBrowserProcess));
  EXPECT_TRUE(delegate.ShouldCreateFeatureList(content::InvokedIn::kChildProcess));
  EXPECT_FALSE(delegate.ShouldLockSchemeRegistry(content::InvokedIn::kBrowserProcess));
  EXPECT_TRUE(delegate.ShouldLockSchemeRegistry(content::InvokedIn::kChildProcess));
}

TEST_F(MainDelegateTest, RendererClientFollowsTheSandboxSwitches) {
  const struct {
    std::vector<std::string> argv;
    bool sandboxed;
  } kCases[] = {
      {{"/usr/bin/kestrane", "--type=renderer"}, true},
      {{"/usr/bin/kestrane", "--type=renderer", "--no-sandbox"}, false},
      {{"/usr/bin/kestrane", "--type=renderer", "--no-sandbox", "--enable-sandbox"}, true},
  };
  for (const auto& test_case : kCases) {
    base::CommandLine::Reset();
    InitCommandLine(test_case.argv);
    MainDelegate delegate;
    content::ContentRendererClient* client = delegate.CreateContentRendererClient();
    EXPECT_EQ(dynamic_cast<renderer::SandboxedRendererClient*>(client) != nullptr, test_case.sandboxed);
    EXPECT_EQ(dynamic_cast<renderer::ScriptIntegratedRendererClient*>(client) != nullptr, !test_case.sandboxed);
  }
}

// The user-data switch moves the user-data directory, created; given empty it leaves the directory to the
// path provider.
TEST_F(MainDelegateTest, UserDataSwitchOverridesTheUserDataDirectoryUnlessEmpty) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  const base::FilePath user_data = temp_dir.GetPath().Append("moved").Append("user-data");
  // The provider's own answer lies under the application-data directory, kept out of the home directory here.
  ASSERT_TRUE(base::PathService::Override(base::DIR_APP_DATA, temp_dir.GetPath().Append("config")));

  InitCommandLine({"/usr/bin/kestrane", "--user-data-dir="});
  {
    base::FilePath before;
    MainDelegate delegate;
    const bool had_answer = base::PathService::Get(runtime::DIR_USER_DATA, &before);
    delegate.PreSandboxStartup();
    base::FilePath after;
    EXPECT_EQ(base::PathService::Get(runtime::DIR_USER_DATA, &after), had_answer);
    EXPECT_EQ(after, before);
  }

  base::CommandLine::Reset();
  InitCommandLine({"/usr/bin/kestrane", "--user-data-dir=" + user_data.value()});
  MainDelegate delegate;
  delegate.PreSandboxStartup();
  base::FilePath answer;
  ASSERT_TRUE(base::PathService::Get(runtime::DIR_USER_DATA, &answer));
  EXPECT_EQ(answer, user_data);
  EXPECT_TRUE(base::DirectoryExists(user_data));
}

// Runs in the children started below: the binding layer's process policy after the delegate's first hook.
TEST(MainDelegateInChild, ReportBindingPolicy) {
  // The tests above leave no process command line behind; a child runs this test alone, on its own line.
  if (!base::CommandLine::InitializedForCurrentProcess() ||
      !base::CommandLine::ForCurrentProcess()->HasSwitch("report-binding-policy")) {
    GTEST_SKIP() << "runs in the children of MainDelegate.FirstHookInstallsTheBindingPolicyOfAChild";
  }
  MainDelegate delegate;
  EXPECT_EQ(delegate.BasicStartupComplete(), std::nullopt);
  const binding::ProcessPolicy policy = binding::GetProcessPolicy();
  printf("policy: %d %d\n", policy.explicit_microtasks, policy.isolate_shared_across_threads);
}

// A child process of the engine leaves microtasks to the engine's scopes and takes no isolate lock from its
// first hook on (the main process keeps the default, which is the main process's policy).
TEST(MainDelegate, FirstHookInstallsTheBindingPolicyOfAChild) {
  for (const char* type : {"--type=renderer", "--type=utility"}) {
    SCOPED_TRACE(type);
    testing_support::ChildRun run =
        testing_support::RunTestsInChild("MainDelegateInChild.ReportBindingPolicy", {type, "--report-binding-policy"});
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    ASSERT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find("policy: 0 0\n"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace app
