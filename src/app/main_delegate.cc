#include "src/app/main_delegate.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "build_fuses.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "engine/base/process/stack_dumping.h"
#include "engine/content/common/content_switches.h"
#include "engine/content/common/process_dump.h"
#include "engine/crash/crash_reporting.h"
#include "src/app/content_client.h"
#include "src/browser/app/relauncher.h"
#include "src/browser/browser_client.h"
#include "src/renderer/sandboxed_renderer_client.h"
#include "src/renderer/script_integrated_renderer_client.h"
#include "src/runtime/binding_policy_setup.h"
#include "src/runtime/crash_keys.h"
#include "src/runtime/crash_reporter_client.h"
#include "src/runtime/feature_list_setup.h"
#include "src/runtime/logging_setup.h"
#include "src/runtime/path_provider.h"
#include "src/runtime/process_type.h"
#include "src/runtime/process_type_switch.h"
#include "src/runtime/renderer_sandbox.h"
#include "src/runtime/resource_bundle_loader.h"
#include "src/runtime/user_data_directory.h"
#include "src/utility/utility_client.h"

#if KESTRANE_WITH_TEST_CONTROLS
#include "src/runtime/test_controls_variable.h"
#include "src/utility/test_controls/test_utility_client.h"
#endif

namespace app {
namespace {

// Child processes whose resources follow the main process's locale.
bool UsesLocalizedResources(const std::string& process_type) {
  return process_type == runtime::kRendererProcessType || process_type == runtime::kUtilityProcessType ||
         process_type == runtime::kPpapiPluginProcessType;
}

}  // namespace

MainDelegate::MainDelegate() = default;

MainDelegate::~MainDelegate() {
  utility_client_.reset();
  renderer_client_.reset();
  gpu_client_.reset();
  content_client_.reset();
  browser_client_.reset();
}

content::ContentClient* MainDelegate::CreateContentClient() {
  content_client_ = std::make_unique<ContentClient>();
  return content_client_.get();
}

std::optional<int> MainDelegate::BasicStartupComplete() {
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  // (The main process of a console-less program would start its own console line here; a Linux process
  // writes to the streams it inherited, so there is nothing to begin.)
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  if (environment->HasVar(kEnableStackDumpingVariable)) base::EnableInProcessStackDumping();
  if (environment->HasVar(kDisableSandboxVariable)) command_line->AppendSwitch(content::kNoSandboxSwitch);

  runtime::RegisterPathProvider();
  runtime::SetUpBindingPolicy();
  return std::nullopt;
}

std::string_view MainDelegate::GetSnapshotDataName() const {
  if (fuses::kBrowserSnapshot && runtime::IsBrowserProcess()) return kBrowserSnapshotFileName;
  return {};
}

void MainDelegate::PreSandboxStartup() {
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  const std::string process_type = runtime::GetProcessType();

  const base::FilePath user_data_dir = command_line.GetSwitchValuePath(runtime::kUserDataDirSwitch);
  // The main process decides whether the folder its user named can be used; its children are given one that
  // could. Falling back to the default folder would put the application's data where nobody asked for it.
  if (!user_data_dir.empty() && runtime::IsBrowserProcess()) {
    if (std::optional<std::string> problem = runtime::UserDataDirectoryProblem(user_data_dir)) {
      std::fprintf(stderr, "kestrane: cannot use the user-data directory %s given by --%s: %s\n",
                   user_data_dir.value().c_str(), runtime::kUserDataDirSwitch, problem->c_str());
      std::fflush(stderr);
      // Nothing has started that needs stopping, nor anything an at-exit handler would tear down.
      std::_Exit(1);
    }
  }
  if (!user_data_dir.empty()) {
    base::PathService::OverrideAndCreateIfNeeded(runtime::DIR_USER_DATA, user_data_dir, /*is_absolute=*/false,
                                                 /*create=*/true);
  }

  if (UsesLocalizedResources(process_type)) {
    runtime::LoadResourceBundle(command_line.GetSwitchValueASCII(runtime::kLangSwitch));
  }

  if (!runtime::IsBrowserProcess()) {
    runtime::CrashReporterClient::Create();
    if (crash::InitializeCrashReporting(/*initial_client=*/false, process_type)) {
      // A renderer the main process ends on purpose leaves a report first.
      content::SetProcessDumpWriter([] { crash::WriteReportWithoutCrashing(); });
    }
  }
  runtime::SetProcessTypeCrashKey(command_line);
  runtime::SetPlatformCrashKey();
}

void MainDelegate::SandboxInitialized(const std::string& process_type) {
  runtime::SetUpLogging(*base::CommandLine::ForCurrentProcess(), /*early=*/process_type.empty());
}

std::variant<int, content::ContentMainParams> MainDelegate::RunProcess(const std::string& process_type,
                                                                       content::ContentMainParams params) {
  // ProcessEntry already sends the relauncher's own command lines to the relauncher before the engine starts
  // (the application's arguments behind the separator may hold any switch); this serves the engine's main
  // function when it is given such a line itself.
  if (process_type != runtime::kRelauncherProcessType) return params;
  const base::CommandLine::StringVector& argv = base::CommandLine::ForCurrentProcess()->argv();
  std::vector<const char*> pointers;
  pointers.reserve(argv.size());
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  return browser::Relauncher::RunRelaunchHelper(static_cast<int>(pointers.size()), pointers.data());
}

bool MainDelegate::ShouldCreateFeatureList(content::InvokedIn invoked_in) {
  return invoked_in == content::InvokedIn::kChildProcess;
}

bool MainDelegate::ShouldLockSchemeRegistry(content::InvokedIn invoked_in) {
  return ShouldCreateFeatureList(invoked_in);
}

std::optional<int> MainDelegate::PostEarlyInitialization() {
  runtime::InitializeFeatureList();
  return std::nullopt;
}

content::ContentBrowserClient* MainDelegate::CreateContentBrowserClient() {
  browser_client_ = std::make_unique<browser::BrowserClient>();
  return browser_client_.get();
}

content::ContentRendererClient* MainDelegate::CreateContentRendererClient() {
  // One client per process: an earlier one goes first.
  renderer_client_.reset();
  if (runtime::IsRendererSandboxed(*base::CommandLine::ForCurrentProcess())) {
    renderer_client_ = std::make_unique<renderer::SandboxedRendererClient>();
  } else {
    renderer_client_ = std::make_unique<renderer::ScriptIntegratedRendererClient>();
  }
  return renderer_client_.get();
}

content::ContentUtilityClient* MainDelegate::CreateContentUtilityClient() {
#if KESTRANE_WITH_TEST_CONTROLS
  if (std::getenv(runtime::kTestControlsVariable) != nullptr) {
    utility_client_ = std::make_unique<test_controls::TestUtilityClient>();
    return utility_client_.get();
  }
#endif
  utility_client_ = std::make_unique<utility::UtilityClient>();
  return utility_client_.get();
}

content::ContentGpuClient* MainDelegate::CreateContentGpuClient() {
  gpu_client_ = std::make_unique<content::ContentGpuClient>();
  return gpu_client_.get();
}

}  // namespace app
