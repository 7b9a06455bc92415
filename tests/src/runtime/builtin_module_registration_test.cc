#include "src/runtime/builtin_module_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "src/archive/api/builtin_modules.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/builtin_modules_test_support.h"
#include "tests/support/process_type_test_support.h"

namespace runtime {
namespace {

void InitializeNothing(v8::Local<v8::Object>, v8::Local<v8::Value>, v8::Local<v8::Context>, void*) {}

using enum ModuleGroup;

// Two lists as areas give them: modules of one group, of several groups, of every process type.
BuiltinModule g_first_list[] = {
    {MakeModuleRecord("test_browser_first", &InitializeNothing), kBrowser},
    {MakeModuleRecord("test_browser_and_utility", &InitializeNothing), kBrowser | kUtility},
    {MakeModuleRecord("test_common_first", &InitializeNothing), kCommon},
    {MakeModuleRecord("test_renderer", &InitializeNothing), kRenderer},
};
BuiltinModule g_second_list[] = {
    {MakeModuleRecord("test_utility", &InitializeNothing), kUtility},
    {MakeModuleRecord("test_common_last", &InitializeNothing), kCommon},
    {MakeModuleRecord("test_browser_last", &InitializeNothing), kBrowser},
    {MakeModuleRecord("test_renderer_and_utility", &InitializeNothing), kRenderer | kUtility},
};

// The archive module is the runtime's bootstrap's first need in every environment that the other tests of this
// executable load; it goes between the two test lists.
[[maybe_unused]] const bool kModulesRegistered =
    testing_support::RegisterBuiltinModulesAtStartUp({g_first_list, api::ArchiveBuiltinModules(), g_second_list});

constexpr char kReportSwitch[] = "report-builtin-modules";

std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// Runs in the children started below: what this process registered, and whether its scripts can load it.
class BuiltinModuleRegistrationChild : public testing_support::BindingTest {};

TEST_F(BuiltinModuleRegistrationChild, Report) {
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kReportSwitch)) {
    GTEST_SKIP() << "runs in the children of BuiltinModuleRegistration.GroupsInTheirOrderThenTheListsInTheirs";
  }
  std::vector<std::string> names = RegisteredModuleNames();
  printf("registered: %s\n", Join(names).c_str());
  std::vector<std::string> outcomes;
  for (const std::string& name : {std::string("test_browser_first"), std::string("test_renderer"),
                                  std::string("test_utility"), std::string("test_common_last")}) {
    std::string load = "try { typeof process._linkedBinding('";
    load.append(name).append("') } catch (error) { error.code }");
    outcomes.push_back(name + "=" + RunToString(load));
  }
  printf("loads: %s\n", Join(outcomes).c_str());
}

TEST(BuiltinModuleRegistration, GroupsInTheirOrderThenTheListsInTheirs) {
  struct {
    const char* type_switch;
    const char* registered;
    const char* loads;
  } cases[] = {
      {"",
       "test_browser_first,test_browser_and_utility,test_browser_last,"
       "test_common_first,kestrane_archive,test_common_last",
       "test_browser_first=object,test_renderer=ERR_INVALID_MODULE,test_utility=ERR_INVALID_MODULE,"
       "test_common_last=object"},
      {"--type=renderer", "test_common_first,kestrane_archive,test_common_last,test_renderer,test_renderer_and_utility",
       "test_browser_first=ERR_INVALID_MODULE,test_renderer=object,test_utility=ERR_INVALID_MODULE,"
       "test_common_last=object"},
      // A module of the main process that utility processes load too comes after the common group there.
      {"--type=utility",
       "test_common_first,kestrane_archive,test_common_last,test_browser_and_utility,test_utility,"
       "test_renderer_and_utility",
       "test_browser_first=ERR_INVALID_MODULE,test_renderer=ERR_INVALID_MODULE,test_utility=object,"
       "test_common_last=object"},
      // A process type without a group of its own: the common group alone.
      {"--type=gpu-process", "test_common_first,kestrane_archive,test_common_last",
       "test_browser_first=ERR_INVALID_MODULE,test_renderer=ERR_INVALID_MODULE,test_utility=ERR_INVALID_MODULE,"
       "test_common_last=object"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.type_switch);
    std::vector<std::string> switches = {"--" + std::string(kReportSwitch)};
    if (*test_case.type_switch) switches.insert(switches.begin(), test_case.type_switch);
    testing_support::ChildRun run = testing_support::RunTestsInChild("BuiltinModuleRegistrationChild.Report", switches);
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    ASSERT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find(std::string("registered: ") + test_case.registered + "\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(std::string("loads: ") + test_case.loads + "\n"), std::string::npos) << run.output;
  }
}

class BuiltinModulesDeathTest : public ::testing::Test {
 protected:
  // The process runs V8's threads: a death test starts the executable afresh instead of forking it.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(BuiltinModulesDeathTest, RegisteringARecordOrANameAgainStopsTheProcess) {
  EXPECT_DEATH(RegisterModuleRecord(&g_first_list[0].record), "test_browser_first\" is registered twice");
  static node::node_module same_name = MakeModuleRecord("test_common_last", &InitializeNothing);
  EXPECT_DEATH(RegisterModuleRecord(&same_name), "test_common_last\" is registered twice");
}

TEST_F(BuiltinModulesDeathTest, RegisteringAfterTheScriptRuntimeStartedStopsTheProcess) {
  // This executable's main has initialised the script runtime, which would no longer link the record.
  static node::node_module late = MakeModuleRecord("kestrane_late_module", &InitializeNothing);
  EXPECT_DEATH(RegisterModuleRecord(&late), "registered after node::InitializeOncePerProcess");
}

TEST_F(BuiltinModulesDeathTest, AListHandedInAfterRegistrationStopsTheProcess) {
  // Its modules would never be registered: scripts would find them missing with no hint why.
  static BuiltinModule late_list[] = {{MakeModuleRecord("test_late_list", &InitializeNothing), kCommon}};
  EXPECT_DEATH(AddBuiltinModuleList(late_list), "handed in after the modules were registered");
}

}  // namespace
}  // namespace runtime
