#include "src/app/builtin_module_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/process/command_line.h"
#include "src/browser/browser_process_object.h"
#include "src/runtime/builtin_module_registration.h"
#include "src/runtime/builtin_scripts.h"
#include "src/runtime/process_type.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/builtin_modules_test_support.h"
#include "tests/support/process_type_test_support.h"

namespace app {
namespace {

// This executable registers what the kestrane executable registers.
[[maybe_unused]] const bool kExecutableModulesRegistered = [] {
  InstallBuiltinModuleLists();
  return testing_support::RegisterBuiltinModulesAtStartUp({});
}();

constexpr char kReportSwitch[] = "report-builtin-modules";
constexpr char kReportSwitchArgument[] = "--report-builtin-modules";

// Each group's modules, in registration order: one line per module.
const char* const kBrowserGroup[] = {
    "kestrane_app",
    "kestrane_auto_updater",
    "kestrane_content_tracing",
    "kestrane_crash_reporter",
    "kestrane_desktop_capturer",
    "kestrane_dialog",
    "kestrane_event_emitter",
    "kestrane_global_shortcut",
    "kestrane_image_view",
    "kestrane_inert",
    "kestrane_ipc_main",
    "kestrane_menu",
    "kestrane_message_port",
    "kestrane_native_theme",
    "kestrane_power_monitor",
    "kestrane_power_save_blocker",
    "kestrane_printing",
    "kestrane_push_notifications",
    "kestrane_safe_storage",
    "kestrane_session",
    "kestrane_screen",
    "kestrane_system_preferences",
    "kestrane_base_window",
    "kestrane_view",
    "kestrane_web_contents",
    "kestrane_web_frame_main",
    "kestrane_web_contents_view",
    "kestrane_browser_window",
    "kestrane_utility_process",
    "kestrane_net",
};
const char* const kCommonGroup[] = {
    "kestrane_archive",      "kestrane_clipboard",    "kestrane_features",    "kestrane_v8_util",
    "kestrane_native_image", "kestrane_command_line", "kestrane_environment", "kestrane_common_crash_reporter",
    "kestrane_shell",
};
const char* const kRendererGroup[] = {
    "kestrane_web_utils",    "kestrane_context_bridge", "kestrane_renderer_crash_reporter",
    "kestrane_renderer_ipc", "kestrane_web_frame",
};
const char* const kUtilityGroup[] = {
    "kestrane_event_emitter",
    "kestrane_system_preferences",
    "kestrane_net",
    "kestrane_parent_port",
};

template <size_t... kSizes>
std::vector<std::string> Concatenated(const char* const (&... groups)[kSizes]) {
  std::vector<std::string> names;
  (names.insert(names.end(), std::begin(groups), std::end(groups)), ...);
  return names;
}

// Every module that some process type registers.
std::vector<std::string> AllModuleNames() {
  std::vector<std::string> names = Concatenated(kBrowserGroup, kCommonGroup, kRendererGroup);
  names.push_back("kestrane_test_controls");
  return names;
}

std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// Runs in the children started below: what this process registered, and which modules its scripts can load.
class BuiltinModulesChild : public testing_support::BindingTest {};

TEST_F(BuiltinModulesChild, Report) {
  if (!base::CommandLine::ForCurrentProcess()->HasSwitch(kReportSwitch)) {
    GTEST_SKIP() << "runs in the children of BuiltinModules.EachProcessTypeRegistersItsGroupsInOrder";
  }
  printf("registered: %s\n", Join(runtime::RegisteredModuleNames()).c_str());
  // The app module needs what the main parts and the init script give it: the root object (with the
  // application object) and the event-emitter prototype, which the emitters of utility processes need too.
  std::unique_ptr<browser::BrowserProcessObject> process_object;
  if (runtime::IsBrowserProcess()) process_object = std::make_unique<browser::BrowserProcessObject>();
  if (runtime::IsBrowserProcess() || runtime::IsUtilityProcess()) {
    RunToString(
        "process._linkedBinding('kestrane_event_emitter')"
        "    .setEventEmitterPrototype(require('events').EventEmitter.prototype)");
  }
  std::vector<std::string> outcomes;
  for (const std::string& name : AllModuleNames()) {
    std::string load = "try { typeof process._linkedBinding('";
    load.append(name).append("') } catch (error) { error.code }");
    outcomes.push_back(name + "=" + RunToString(load));
  }
  printf("loads: %s\n", Join(outcomes).c_str());
}

struct ProcessTypeCase {
  std::vector<std::string> switches;
  std::vector<std::string> registered;
};

TEST(BuiltinModules, EachProcessTypeRegistersItsGroupsInOrder) {
  const ProcessTypeCase kCases[] = {
      // The main process: its own group, then the common one.
      {{}, Concatenated(kBrowserGroup, kCommonGroup)},
      // A renderer: the common group, then its own.
      {{"--type=renderer"}, Concatenated(kCommonGroup, kRendererGroup)},
      // The utility process's group repeats some of the main process's modules, after the common group.
      {{"--type=utility"}, Concatenated(kCommonGroup, kUtilityGroup)},
      // Any other child gets the common group alone.
      {{"--type=gpu-process"}, Concatenated(kCommonGroup)},
  };
  for (const ProcessTypeCase& test_case : kCases) {
    std::vector<std::string> switches = test_case.switches;
    switches.push_back(kReportSwitchArgument);
    SCOPED_TRACE(switches.front());
    testing_support::ChildRun run = testing_support::RunTestsInChild("BuiltinModulesChild.Report", switches);
    ASSERT_TRUE(run.exited_with_zero) << run.output;
    ASSERT_EQ(testing_support::PassedTestCount(run.output), 1) << run.output;
    EXPECT_NE(run.output.find("registered: " + Join(test_case.registered) + "\n"), std::string::npos) << run.output;

    // Scripts load exactly the registered modules; any other is refused.
    std::vector<std::string> outcomes;
    for (const std::string& name : AllModuleNames()) {
      bool registered =
          std::find(test_case.registered.begin(), test_case.registered.end(), name) != test_case.registered.end();
      outcomes.push_back(name + "=" + (registered ? "object" : "ERR_INVALID_MODULE"));
    }
    EXPECT_NE(run.output.find("loads: " + Join(outcomes) + "\n"), std::string::npos) << run.output;
  }
}

// The names after "registered: " in a child's report.
std::vector<std::string> RegisteredNamesOf(const std::string& output) {
  const std::string prefix = "registered: ";
  const size_t start = output.find(prefix);
  if (start == std::string::npos) return {};
  const size_t end = output.find('\n', start);
  const std::string line = output.substr(start + prefix.size(), end - start - prefix.size());
  std::vector<std::string> names;
  size_t from = 0;
  while (from <= line.size()) {
    size_t comma = line.find(',', from);
    if (comma == std::string::npos) comma = line.size();
    names.push_back(line.substr(from, comma - from));
    from = comma + 1;
  }
  return names;
}

TEST(BuiltinModules, OnlyTheMainProcessWithTheVariableRegistersTheTestControls) {
  const std::string controls = "kestrane_test_controls";
  const char* inherited = std::getenv("KESTRANE_TEST_CONTROLS");
  const std::optional<std::string> saved = inherited ? std::optional<std::string>(inherited) : std::nullopt;
  for (const std::vector<std::string>& type_switches :
       std::vector<std::vector<std::string>>{{}, {"--type=utility"}, {"--type=renderer"}}) {
    std::vector<std::string> switches = type_switches;
    switches.push_back(kReportSwitchArgument);
    SCOPED_TRACE(switches.front());
    std::vector<std::string> registered[2];
    for (bool present : {false, true}) {
      // Present even when empty.
      if (present) {
        setenv("KESTRANE_TEST_CONTROLS", "", 1);
      } else {
        unsetenv("KESTRANE_TEST_CONTROLS");
      }
      testing_support::ChildRun run = testing_support::RunTestsInChild("BuiltinModulesChild.Report", switches);
      ASSERT_TRUE(run.exited_with_zero) << run.output;
      registered[present] = RegisteredNamesOf(run.output);
      ASSERT_FALSE(registered[present].empty()) << run.output;
      const bool main_with_variable = present && type_switches.empty();
      EXPECT_NE(run.output.find(controls + "=" + (main_with_variable ? "object" : "ERR_INVALID_MODULE")),
                std::string::npos)
          << run.output;
    }
    std::vector<std::string> without_controls = registered[true];
    std::erase(without_controls, controls);
    // The variable adds the one record, in the main process alone, and changes nothing else.
    EXPECT_EQ(registered[true].size() - without_controls.size(), type_switches.empty() ? 1u : 0u);
    EXPECT_EQ(without_controls, registered[false]);
    EXPECT_EQ(std::count(registered[false].begin(), registered[false].end(), controls), 0);
  }
  if (saved) {
    setenv("KESTRANE_TEST_CONTROLS", saved->c_str(), 1);
  } else {
    unsetenv("KESTRANE_TEST_CONTROLS");
  }
}

TEST(BuiltinModules, NoRecordIsRegisteredTwice) {
  // This process's own registration, made before the script runtime started.
  std::vector<std::string> names = runtime::RegisteredModuleNames();
  EXPECT_FALSE(names.empty());
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << Join(names);
}

TEST(BuiltinModules, HandingTheListsInAgainChangesNothing) {
  // The entry and a test's start-up may both hand them in; the second time must not stop the process, which
  // it would once the modules are registered.
  const std::vector<std::string> before = runtime::RegisteredModuleNames();
  InstallBuiltinModuleLists();
  EXPECT_EQ(runtime::RegisteredModuleNames(), before);
}

TEST(BuiltinModules, ScriptNamesOfTheListsReachTheScriptSideTable) {
  // The build writes the table of require('kestrane') from the same lists: the main process's group first, then
  // the common group's script names in every process type that has them; modules without one are absent.
  const runtime::BuiltinScript* table = runtime::FindBuiltinScript("kestrane/js2c/public_module_table");
  ASSERT_NE(table, nullptr);
  // One line per module that has a script name, in registration order; the third field says whether the
  // export makes the value when the name is first read.
  const char* const kCommonScriptNames[] = {
      "    clipboard: ['kestrane_clipboard', '*', false],\n",
      "    nativeImage: ['kestrane_native_image', 'nativeImage', false],\n",
      "    commandLine: ['kestrane_command_line', '*', false],\n",
      "    environment: ['kestrane_environment', '*', false],\n",
      "    shell: ['kestrane_shell', '*', false],\n",
  };
  const char* const kBrowserScriptNames[] = {
      "    app: ['kestrane_app', 'app', false],\n",
      "    autoUpdater: ['kestrane_auto_updater', '@api/auto_updater', false],\n",
      "    contentTracing: ['kestrane_content_tracing', '*', false],\n",
      "    crashReporter: ['kestrane_crash_reporter', '*', false],\n",
      "    desktopCapturer: ['kestrane_desktop_capturer', '@api/desktop_capturer', false],\n",
      "    dialog: ['kestrane_dialog', '*', false],\n",
      "    globalShortcut: ['kestrane_global_shortcut', 'globalShortcut', false],\n",
      "    ImageView: ['kestrane_image_view', 'ImageView', false],\n",
      "    ipcMain: ['kestrane_ipc_main', '*', false],\n",
      "    CommandMenu: ['kestrane_menu', '@api/menu', false],\n",
      "    openChannel: ['kestrane_message_port', 'openChannel', false],\n",
      "    nativeTheme: ['kestrane_native_theme', 'nativeTheme', false],\n",
      "    powerMonitor: ['kestrane_power_monitor', 'createPowerMonitor', true],\n",
      "    powerSaveBlocker: ['kestrane_power_save_blocker', 'powerSaveBlocker', false],\n",
      "    printing: ['kestrane_printing', '*', false],\n",
      "    pushNotifications: ['kestrane_push_notifications', 'pushNotifications', false],\n",
      "    safeStorage: ['kestrane_safe_storage', '*', false],\n",
      "    session: ['kestrane_session', '*', false],\n",
      "    screen: ['kestrane_screen', 'createScreen', true],\n",
      "    systemPreferences: ['kestrane_system_preferences', 'systemPreferences', false],\n",
      "    BaseWindow: ['kestrane_base_window', 'BaseWindow', false],\n",
      "    View: ['kestrane_view', 'View', false],\n",
      "    webContents: ['kestrane_web_contents', '*', false],\n",
      "    webFrameMain: ['kestrane_web_frame_main', '*', false],\n",
      "    WebContentsView: ['kestrane_web_contents_view', 'WebContentsView', false],\n",
      "    BrowserWindow: ['kestrane_browser_window', 'BrowserWindow', false],\n",
      "    utilityProcess: ['kestrane_utility_process', '@api/utility_process', false],\n",
      "    net: ['kestrane_net', '*', false],\n",
  };
  const std::string renderer =
      "    webUtils: ['kestrane_web_utils', '*', false],\n"
      "    contextBridge: ['kestrane_context_bridge', '@api/context_bridge', false],\n"
      "    crashReporter: ['kestrane_renderer_crash_reporter', '*', false],\n"
      "    ipcRenderer: ['kestrane_renderer_ipc', '@api/ipc_renderer', false],\n"
      "    webFrame: ['kestrane_web_frame', 'pageFrame', false],\n";
  const std::string utility =
      "    systemPreferences: ['kestrane_system_preferences', 'systemPreferences', false],\n"
      "    net: ['kestrane_net', '*', false],\n"
      "    parentPort: ['kestrane_parent_port', 'createParentPort', true],\n";

  std::string common, browser;
  for (const char* line : kCommonScriptNames) common += line;
  for (const char* line : kBrowserScriptNames) browser += line;
  EXPECT_NE(table->source.find("  browser: {\n" + browser +
                               // A test build's table names the test-only module too, which the entry registers
                               // only when asked to.
                               "    testControls: ['kestrane_test_controls', 'controls', false],\n" + common +
                               "  },\n" + "  renderer: {\n" + common + renderer + "  },\n" + "  utility: {\n" + common +
                               utility + "  },\n"),
            std::string::npos)
      << table->source;
  EXPECT_EQ(table->source.find("kestrane_common_crash_reporter"), std::string::npos) << table->source;
}

}  // namespace
}  // namespace app
