#include "src/runtime/builtin_module_registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "src/archive/api/archive_module.h"
#include "src/binding/event_emitter_module.h"
#include "src/browser/api/app.h"
#include "src/browser/browser_process_object.h"
#include "src/common/api/features_module.h"
#include "src/runtime/process_type.h"
#include "src/runtime/v8_util_module.h"
#include "tests/src/binding/binding_test_fixture.h"
#include "tests/src/runtime/builtin_modules_test_support.h"
#include "tests/src/runtime/process_type_test_support.h"

namespace runtime {
namespace {

constexpr char kReportSwitch[] = "report-builtin-modules";
constexpr char kReportSwitchArgument[] = "--report-builtin-modules";

// Every module that some process type registers.
const char* const kAllModuleNames[] = {api::kAppModuleName, binding::kEventEmitterModuleName, api::kArchiveModuleName,
                                       api::kFeaturesModuleName, kScriptEngineUtilModuleName};

std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// Runs in the children started below: what this process registered, and which modules its scripts can load.
class BuiltinModulesChild : public binding::BindingTest {};

TEST_F(BuiltinModulesChild, Report) {
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kReportSwitch)) {
    GTEST_SKIP() << "runs in the children of BuiltinModules.EachProcessTypeRegistersItsGroupsInOrder";
  }
  printf("registered: %s\n", Join(RegisteredModuleNames()).c_str());
  // The app module needs what the main parts and the init script give it: the root object (with the
  // application object) and the event-emitter prototype.
  std::unique_ptr<browser::BrowserProcessObject> process_object;
  if (IsBrowserProcess()) {
    process_object = std::make_unique<browser::BrowserProcessObject>();
    RunToString(
        "process._linkedBinding('kestrane_event_emitter')"
        "    .setEventEmitterPrototype(require('events').EventEmitter.prototype)");
  }
  std::vector<std::string> outcomes;
  for (const char* name : kAllModuleNames) {
    std::string load = "try { typeof process._linkedBinding('";
    load.append(name).append("') } catch (error) { error.code }");
    outcomes.push_back(std::string(name).append("=").append(RunToString(load)));
  }
  printf("loads: %s\n", Join(outcomes).c_str());
}

struct ProcessTypeCase {
  std::vector<std::string> switches;
  std::vector<std::string> registered;
};

TEST(BuiltinModules, EachProcessTypeRegistersItsGroupsInOrder) {
  const std::string app = api::kAppModuleName;
  const std::string emitter = binding::kEventEmitterModuleName;
  const std::string archive = api::kArchiveModuleName;
  const std::string features = api::kFeaturesModuleName;
  const std::string util = kScriptEngineUtilModuleName;
  const ProcessTypeCase kCases[] = {
      // The main process: its own group, then the common one.
      {{}, {app, emitter, archive, features, util}},
      {{"--type=renderer"}, {archive, features, util}},
      // The utility process's group repeats some of the main process's modules, after the common group.
      {{"--type=utility"}, {archive, features, util, emitter}},
      // Any other child gets the common group alone.
      {{"--type=gpu-process"}, {archive, features, util}},
  };
  for (const ProcessTypeCase& test_case : kCases) {
    std::vector<std::string> switches = test_case.switches;
    switches.push_back(kReportSwitchArgument);
    SCOPED_TRACE(switches.front());
    test::ChildRun run = test::RunTestsInChild("BuiltinModulesChild.Report", switches);
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    ASSERT_EQ(test::PassedTestCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find("registered: " + Join(test_case.registered) + "\n"), std::string::npos) << run.output;

    // Scripts load exactly the registered modules; any other is refused.
    std::vector<std::string> outcomes;
    for (const char* name : kAllModuleNames) {
      bool registered =
          std::find(test_case.registered.begin(), test_case.registered.end(), name) != test_case.registered.end();
      outcomes.push_back(std::string(name).append("=").append(registered ? "object" : "ERR_INVALID_MODULE"));
    }
    EXPECT_NE(run.output.find("loads: " + Join(outcomes) + "\n"), std::string::npos) << run.output;
  }
}

TEST(BuiltinModules, NoRecordIsRegisteredTwice) {
  // This process's own registration, made before the script runtime started.
  std::vector<std::string> names = RegisteredModuleNames();
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << Join(names);
}

void InitializeNothing(v8::Local<v8::Object>, v8::Local<v8::Value>, v8::Local<v8::Context>, void*) {}

class BuiltinModulesDeathTest : public ::testing::Test {
 protected:
  // The process runs V8's threads: a death test starts the executable afresh instead of forking it.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(BuiltinModulesDeathTest, RegisteringARecordOrANameAgainStopsTheProcess) {
  EXPECT_DEATH(ModuleRegistrationStub<BuiltinModule::kScriptEngineUtil>(), "kestrane_v8_util\" is registered twice");
  static node::node_module same_name = MakeModuleRecord(kScriptEngineUtilModuleName, &InitializeNothing);
  EXPECT_DEATH(RegisterModuleRecord(&same_name), "kestrane_v8_util\" is registered twice");
}

TEST_F(BuiltinModulesDeathTest, RegisteringAfterTheScriptRuntimeStartedStopsTheProcess) {
  // This executable's main has initialised the script runtime, which would no longer link the record.
  static node::node_module late = MakeModuleRecord("kestrane_late_module", &InitializeNothing);
  EXPECT_DEATH(RegisterModuleRecord(&late), "registered after node::InitializeOncePerProcess");
}

}  // namespace
}  // namespace runtime
