#include "src/app/process_entry.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/at_exit.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/app/content_main.h"
#include "src/app/builtin_module_lists.h"
#include "src/app/command_line_check.h"
#include "src/app/crash_handler_entry.h"
#include "src/app/main_delegate.h"
#include "src/app/script_runtime_main.h"
#include "src/browser/app/relauncher.h"
#include "src/runtime/builtin_code_cache.h"
#include "src/runtime/process_arguments.h"
#include "src/runtime/process_type_switch.h"
#include "src/runtime/run_as_script_runtime.h"

namespace app {
namespace {

EngineMainForTesting g_engine_main_for_testing = nullptr;

constexpr int kUnknownProcessTypeExitCode = 1;

// Every value of --type this executable runs as (the main process has none).
constexpr std::string_view kKnownProcessTypes[] = {
    runtime::kRendererProcessType,     runtime::kUtilityProcessType, runtime::kGpuProcessType,
    runtime::kPpapiPluginProcessType,  runtime::kZygoteProcessType,  runtime::kRelauncherProcessType,
    runtime::kCrashHandlerProcessType,
};

bool IsKnownProcessType(std::string_view type) {
  return std::find(std::begin(kKnownProcessTypes), std::end(kKnownProcessTypes), type) != std::end(kKnownProcessTypes);
}

std::string KnownProcessTypeList() {
  std::string list;
  for (std::string_view type : kKnownProcessTypes) list += (list.empty() ? "" : ", ") + std::string(type);
  return list;
}

std::vector<std::u16string> ToUTF16(const std::vector<std::string>& arguments) {
  std::vector<std::u16string> converted;
  converted.reserve(arguments.size());
  for (const std::string& argument : arguments) converted.push_back(base::UTF8ToUTF16(argument));
  return converted;
}

int RunMainProcessRoad(int argc, const char* const* argv, const base::CommandLine& command_line) {
  // (Here the standard streams would be attached to the parent's console; see kNoAttachConsoleVariable.)
  if (!CheckCommandLineArguments(ToUTF16(command_line.argv()))) return kRefusedCommandLineExitCode;

  std::vector<std::u16string> arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i) arguments.push_back(base::UTF8ToUTF16(argv[i] ? argv[i] : ""));
  std::vector<const char16_t*> pointers;
  pointers.reserve(arguments.size());
  for (const std::u16string& argument : arguments) pointers.push_back(argument.c_str());
  runtime::ProcessArguments::Init(static_cast<int>(pointers.size()), pointers.data());

  if (g_engine_main_for_testing) return g_engine_main_for_testing();
  base::AtExitManager exit_manager;
  MainDelegate delegate;
  return content::ContentMain(content::ContentMainParams(&delegate));
}

}  // namespace

void SetEngineMainForTesting(EngineMainForTesting engine_main) { g_engine_main_for_testing = engine_main; }

int ProcessEntry(int argc, const char* const* argv, bool run_as_script_runtime_fuse,
                 const PrebuiltCodeCacheSets& code_caches) {
  DCHECK_ON_MAIN_THREAD();
  InstallBuiltinModuleLists();
  if (runtime::ShouldRunAsScriptRuntime(run_as_script_runtime_fuse, *base::Environment::Create())) {
    runtime::SetPrebuiltCodeCaches(code_caches.script_runtime_first);
    // main()'s arguments are UTF-8 already: the road takes them as they are.
    base::AtExitManager exit_manager;
    return RunAsScriptRuntime(argc, argv);
  }

  runtime::SetPrebuiltCodeCaches(code_caches.engine_first);
  // A second Init keeps the first command line, which is as good: its result is not needed.
  base::CommandLine::Init(argc, argv);
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  // The relauncher comes before any other reading of the line: what follows its separator is the
  // application's, which may hold any switch (a --type too) and is checked by the application when it starts.
  if ((argc > 1 && argv[1] && std::string_view(argv[1]) == browser::kRelauncherTypeArgument) ||
      command_line.GetSwitchValueASCII(runtime::kProcessTypeSwitch) == runtime::kRelauncherProcessType) {
    return browser::Relauncher::RunRelaunchHelper(argc, argv);
  }
  const std::string process_type = command_line.GetSwitchValueASCII(runtime::kProcessTypeSwitch);
  if (process_type == runtime::kCrashHandlerProcessType) return RunCrashHandlerProcess(command_line);
  if (!process_type.empty() && !IsKnownProcessType(process_type)) {
    // Logging is not set up yet (and off by default): whoever typed the line is told here.
    std::fprintf(stderr, "Unknown process type \"%s\"; the types are: %s\n", process_type.c_str(),
                 KnownProcessTypeList().c_str());
    return kUnknownProcessTypeExitCode;
  }
  return RunMainProcessRoad(argc, argv, command_line);
}

}  // namespace app
