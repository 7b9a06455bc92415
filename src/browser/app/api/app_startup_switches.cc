// The app object's relaunch and the switches that only work on one side of readiness: the GPU switches and the
// sandbox before it (they shape the processes to come), accessibility after it (it needs the engine running).

#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/browser/browser_accessibility_state.h"
#include "engine/content/browser/gpu_data_manager.h"
#include "engine/content/common/content_switches.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/app/relauncher.h"
#include "src/runtime/process_arguments.h"

namespace api {

namespace {

// Relaunch options.
constexpr char kExecPathOption[] = "execPath";
constexpr char kArgsOption[] = "args";

constexpr char kAccessibilityNotReadyError[] =
    "app.setAccessibilitySupportEnabled() can only be called after app is ready";
constexpr char kHardwareAccelerationReadyError[] =
    "app.disableHardwareAcceleration() can only be called before app is ready";
constexpr char kDomainBlockingReadyError[] =
    "app.disableDomainBlockingFor3DAPIs() can only be called before app is ready";
constexpr char kEnableSandboxReadyError[] = "app.enableSandbox() can only be called before app is ready";

// The switch with its dashes, as it stands in an argument list.
const std::string& NoSandboxArgument() {
  static const std::string argument = std::string("--") + content::kNoSandboxSwitch;
  return argument;
}

}  // namespace

// There are two forms. Without usable options the process's own arguments are passed on whole;
// with them a new list is built whose first element is the executable.
bool App::Relaunch(binding::CallArguments* args) {
  binding::Dictionary options;
  v8::Local<v8::Value> exec_path_value, args_value;
  // Either key is enough, and an options object with neither counts as no options. The single |
  // makes both reads happen, where || would skip the second after a success.
  const bool has_options = args->GetNext(&options) &&
                           (options.Get(kExecPathOption, &exec_path_value) | options.Get(kArgsOption, &args_value));
  browser::Relauncher::Arguments arguments;
  if (!has_options) {
    for (const std::u16string& argument : runtime::ProcessArguments::Get())
      arguments.push_back(base::UTF16ToUTF8(argument));
    return browser::Relauncher::RelaunchApp(arguments);
  }
  base::FilePath exec_path;
  options.Get(kExecPathOption, &exec_path);
  // A path that is still empty after the read, whether missing or given as an empty text, means
  // the running executable.
  if (exec_path.empty()) base::PathService::Get(base::FILE_EXE, &exec_path);
  arguments.push_back(exec_path.value());
  std::vector<std::u16string> extra;
  // The current arguments are not carried over in this form. With args ["--a", "b"] the list is
  // the executable, "--a", "b"; with only execPath it is that path alone.
  if (options.Get(kArgsOption, &extra)) {
    for (const std::u16string& argument : extra) arguments.push_back(base::UTF16ToUTF8(argument));
  }
  return browser::Relauncher::RelaunchApp(arguments);
}

bool App::IsAccessibilitySupportEnabled() {
  return content::BrowserAccessibilityState::GetInstance()->IsAccessibleBrowser();
}

// Here a missing application counts as not ready and raises the error, the reverse of the methods
// below, which let that case through.
void App::SetAccessibilitySupportEnabled(binding::ErrorRaiser errors, bool enabled) {
  browser::BrowserApplication* application = this->application();
  if (!application || !application->IsReady()) return errors.ThrowError(kAccessibilityNotReadyError);
  content::BrowserAccessibilityState* state = content::BrowserAccessibilityState::GetInstance();
  if (enabled) {
    state->EnableAccessibility();
  } else {
    state->DisableAccessibility();
  }
  // The notification comes after the state has changed, so whoever reacts to it by asking
  // IsAccessibilitySupportEnabled reads the state after the change.
  application->NotifyAccessibilitySupportChanged();
}

// Before the GPU data manager is in use the wish is only kept in a flag, so this call does not
// reach for the manager's instance too early. Once it is in use, the change goes to it directly.
void App::DisableHardwareAcceleration(binding::ErrorRaiser errors) {
  browser::BrowserApplication* application = this->application();
  if (application && application->IsReady()) return errors.ThrowError(kHardwareAccelerationReadyError);
  if (gpu_data_manager_in_use_) {
    content::GpuDataManager::GetInstance()->DisableHardwareAcceleration();
  } else {
    disable_hardware_acceleration_ = true;
  }
}

// Follows the same two ways as DisableHardwareAcceleration, with a flag of its own, so the two
// settings can be made independently and in either order.
void App::DisableDomainBlockingFor3DApis(binding::ErrorRaiser errors) {
  browser::BrowserApplication* application = this->application();
  if (application && application->IsReady()) return errors.ThrowError(kDomainBlockingReadyError);
  if (gpu_data_manager_in_use_) {
    content::GpuDataManager::GetInstance()->DisableDomainBlockingFor3DAPIs();
  } else {
    disable_domain_blocking_for_3d_apis_ = true;
  }
}

// Works by editing this process's command line, which is why it has to happen before readiness.
void App::EnableSandbox(binding::ErrorRaiser errors) {
  browser::BrowserApplication* application = this->application();
  if (application && application->IsReady()) return errors.ThrowError(kEnableSandboxReadyError);
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  if (command_line->HasSwitch(content::kNoSandboxSwitch)) {
    // The arguments to keep are copied into a separate list because InitFromArgv replaces the
    // contents that argv() refers to. The program at the front is kept like any other argument,
    // and so is the order.
    base::CommandLine::StringVector kept;
    for (const std::string& argument : command_line->argv()) {
      if (argument != NoSandboxArgument()) kept.push_back(argument);
    }
    command_line->InitFromArgv(kept);
  }
  // The switch is added whether or not the opposite one was present.
  command_line->AppendSwitch(content::kEnableSandboxSwitch);
}

}  // namespace api
