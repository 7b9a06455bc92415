/*
 * Brings the main process up and down in the stages the engine calls, with one MainParts object
 * owning the script runtime and the root object. CreateScriptEnvironment must come first among the
 * working stages, since the later ones use the loop integration and application it has set going.
 * The exit code is shared state: it is absent until WillRunMainLoop, and that absence tells the
 * application to end the process itself instead of leaving the main loop. PostMainLoopRun stops
 * downloads, children and scripts in that order, and the destructor releases what is left.
 */
#include "src/browser/main_parts.h"

#include <node.h>
#include <v8.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/system_locale.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/browser_main_runner.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/app/icon_manager.h"
#include "src/browser/browser_client.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/shutdown_journal.h"
#include "src/browser/utility/api/utility_process.h"
#include "src/common/utility_ipc/script_service.h"
#include "src/runtime/feature_list_setup.h"
#include "src/runtime/logging_setup.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/resource_bundle_loader.h"
#include "src/runtime/script_environment.h"
#include "src/runtime/script_runtime_integration.h"

namespace browser {
namespace {

MainParts* g_main_parts = nullptr;

constexpr char kStartupScriptsFailedMessage[] =
    "kestrane: the runtime's start-up scripts failed (start with --enable-logging to see the error)";
constexpr int kStartupFailureExitCode = 1;

}  // namespace

// The initializers follow the order of the fields in the class, which matters here: the process
// bindings take their loop from the integration, so the integration must exist already.
MainParts::MainParts()
    : browser_process_object_(std::make_unique<BrowserProcessObject>()),
      integration_(std::make_unique<runtime::ScriptRuntimeIntegration>(runtime::ScriptRuntimeKind::kBrowser)),
      process_bindings_(std::make_unique<runtime::ProcessBindings>(integration_->loop())) {
  CHECK(!g_main_parts) << "one main parts per process";
  g_main_parts = this;
  // The application object goes with the root object, inside the destructor.
  browser_application()->SetExitCodeSlot(this);
}

MainParts::~MainParts() {
  // Reverse order of use: the environment lives in the script environment's isolate, and both run
  // on the loop the integration provides. After a normal shut-down the first reset finds nothing,
  // as PostMainLoopRun released the environment.
  environment_.reset();
  script_environment_.reset();
  process_bindings_.reset();
  integration_.reset();
  browser_process_object_.reset();
  // A later main process in the same process (tests run several) loads the bundle afresh.
  ui::ResourceBundle::CleanupSharedInstance();
  // Cleared after the resets, so code that runs during them can still reach this object through
  // Get().
  g_main_parts = nullptr;
}

MainParts* MainParts::Get() { return g_main_parts; }

BrowserApplication* MainParts::browser_application() { return browser_process_object_->application(); }

bool MainParts::SetExitCode(int code) {
  // An empty slot means the main loop is not set up: SetExitCode(3) before WillRunMainLoop returns
  // false and stores nothing, while afterwards it stores 3 and passes it to the runner, if there
  // is one.
  if (!exit_code_) return false;
  exit_code_ = code;
  if (content::BrowserMainRunner* runner = content::BrowserMainRunner::Get()) runner->SetResultCode(code);
  return true;
}

int MainParts::GetExitCode() const { return exit_code_.value_or(0); }

int MainParts::PrepareEarlyInit() { return GetExitCode(); }

void MainParts::CreateScriptEnvironment() {
  script_environment_.reset();
  script_environment_ = std::make_unique<runtime::ScriptEnvironment>(integration_->loop(),
                                                                     /*log_near_heap_limit=*/false);
  v8::Isolate* isolate = script_environment_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();

  integration_->Initialize(context);
  environment_.reset();
  environment_ = integration_->CreateEnvironment(context, script_environment_->platform());
  // process.exit() in the main process exits the application with its code, as the app module's exit does:
  // before the main loop runs that ends the process at once, afterwards it closes the windows and ends the
  // main loop. Scripts of the environment stop running either way, as after process.exit() anywhere.
  node::SetProcessExitHandler(environment_.get(),
                              [application = browser_application()](node::Environment* environment, int exit_code) {
                                application->Exit(exit_code);
                                node::Stop(environment);
                              });

  // The bindings and the microtask runner are in place before LoadEnvironment, because loading
  // already runs the application's main script, which may use them.
  process_bindings_->BindProcess(isolate, runtime::GetProcessObject(context));
  script_environment_->CreateMicrotaskRunner();

  integration_->SetEnvironment(environment_.get());
  if (!integration_->LoadEnvironment(environment_.get())) {
    // The runtime's own scripts failed, so no application runs: waiting for one would wait forever.
    std::fprintf(stderr, "%s\n", kStartupScriptsFailedMessage);
    // The exit code slot is still empty at this stage, so the application cannot leave through the
    // main loop and ends the process here with code 1.
    browser_application()->Exit(kStartupFailureExitCode);
  }
  integration_->RunStartupLoop();

  runtime::InitializeFeatureList();
  // Runs after the main script, so it reads the command line as that script left it.
  runtime::SetUpLogging(*base::CommandLine::ForCurrentProcess(), /*early=*/false);
  browser_process_object_->CreateLocalState();
  browser_process_object_->CreateOsCrypt();
}

int MainParts::PrepareThreads() {
  browser_process_object_->SetSystemLocale(base::GetSystemLocale());
  // The loader returns the locale it really loaded, which may differ from the one the switch asked
  // for. That value, not the switch, is what the root object and the browser client get.
  const std::string loaded_locale =
      runtime::LoadResourceBundle(base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(runtime::kLangSwitch));
  browser_process_object_->SetApplicationLocale(loaded_locale);
  BrowserClient::StoreApplicationLocale(loaded_locale);
  browser_process_object_->CreateScreen();
  browser_application()->NotifyBeforeCreateThreads();
  return 0;
}

int MainParts::PreMainLoopRun() {
  // The thread must be prepared before polling starts on it. Both come before the launch events,
  // so work that a listener begins there is already served by the loop.
  integration_->PrepareEmbedThread();
  integration_->StartPolling();

  BrowserApplication* application = browser_application();
  application->NotifyWillFinishLaunching();
  application->DidFinishLaunching(base::Value::Dict());
  application->NotifyBeforeMainLoopRun();
  return GetExitCode();
}

void MainParts::WillRunMainLoop(base::RunLoop& run_loop) {
  // From here on an exit can pass through the main loop: the slot accepts codes, and the
  // application gets the closure that ends the loop.
  exit_code_ = 0;
  browser_application()->SetMainLoopQuitClosure(run_loop.QuitClosure());
}

void MainParts::PostMainLoopRun() {
  // No download starts once the profiles begin to end.
  for (const auto& [key, context] : browser_process_object_->session_contexts()->GetAllContexts()) {
    content::DownloadManager::GetForBrowserContext(context.get())->Shutdown();
    ShutdownJournal::Note("downloads " + context->Describe());
  }
  // Must come before the scripts stop, since the children's objects report their exits to script
  // listeners.
  ShutDownUtilityProcesses();
  ShutdownJournal::Note("utility processes");
  script_environment_->DestroyMicrotaskRunner();

  node::Stop(environment_.get());
  // The integration lets go of its pointer before the environment is destroyed on the next line.
  integration_->SetEnvironment(nullptr);
  environment_.reset();

  browser_process_object_->PostMainLoopRun();
}

void MainParts::ShutDownUtilityProcesses() {
  // Collected first: an exit listener may start another child, which then ends with the launcher.
  std::vector<base::ProcessId> pids;
  browser_process_object_->service_process_launcher()->ForEachLiveService(
      [&pids](const std::string& name, const base::Process& process) {
        if (name == utility_ipc::ScriptService::kName && process.IsValid()) pids.push_back(process.Pid());
      });
  for (base::ProcessId pid : pids) {
    // Each pid is looked up afresh, because an exit listener run by an earlier Shutdown may have
    // ended another child; a pid without an object is skipped.
    if (api::UtilityProcess* utility_process = api::UtilityProcess::FromProcessId(pid)) utility_process->Shutdown(0);
  }
}

IconManager* MainParts::GetIconManager() {
  if (!icon_manager_) icon_manager_ = std::make_unique<IconManager>();
  return icon_manager_.get();
}

}  // namespace browser
