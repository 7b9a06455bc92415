#include "src/app/script_runtime_main.h"

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_fuses.h"
#include "engine/base/feature_list.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/crash/crash_reporting.h"
#include "src/app/refused_script_runtime_flags.h"
#include "src/binding/dictionary.h"
#include "src/runtime/binding_policy_setup.h"
#include "src/runtime/builtin_module_registration.h"
#include "src/runtime/crash_keys.h"
#include "src/runtime/crash_reporter_client.h"
#include "src/runtime/event_loop_task_runner.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/script_environment.h"
#include "src/runtime/script_runtime_integration.h"
#include "src/runtime/script_runtime_options.h"

namespace app {
namespace {

// Process-object members of this road: the crash method and the crash-key object with its three methods
// (named in src/runtime/crash_keys.h).
constexpr char kCrashMethod[] = "crash";
constexpr char kCrashReporterObject[] = "crashReporter";

// As the script runtime's own main, except that child processes never get console windows of their own.
constexpr node::EnvironmentFlags::Flags kEnvironmentFlags = static_cast<node::EnvironmentFlags::Flags>(
    node::EnvironmentFlags::kDefaultFlags | node::EnvironmentFlags::kHideConsoleWindows);
static_assert(kEnvironmentFlags == 33);

void InstallEmptyFeatureList() {
  auto feature_list = std::make_unique<base::FeatureList>();
  feature_list->InitializeFromCommandLine("", "");
  base::FeatureList::SetInstance(std::move(feature_list));
}

// Engine code replies from the worker pool to the thread's default runner; the pool lives while scripts run.
void StartWorkerPool() {
  base::ThreadPoolInstance::Create("ScriptRuntime");
  base::ThreadPoolInstance::Get()->Start(base::RecommendedMaxNumberOfThreadsInThreadGroup(2, 4, 0.25, 0));
}

void StopWorkerPool() {
  if (!base::ThreadPoolInstance::Get()) return;
  base::ThreadPoolInstance::Get()->Shutdown();
  base::ThreadPoolInstance::Destroy();
}

void AddProcessMembers(v8::Isolate* isolate, v8::Local<v8::Object> process_object) {
  binding::Dictionary process(isolate, process_object);
  CHECK(process.SetMethod(kCrashMethod, &runtime::ProcessBindings::Crash));
  binding::Dictionary crash_reporter = binding::Dictionary::CreateEmpty(isolate);
  CHECK(crash_reporter.SetMethod(runtime::kGetCrashKeysFunctionName, &runtime::GetCrashKeys));
  CHECK(crash_reporter.SetMethod(runtime::kSetCrashKeyFunctionName, &runtime::SetCrashKey));
  CHECK(crash_reporter.SetMethod(runtime::kRemoveCrashKeyFunctionName, &runtime::RemoveCrashKey));
  CHECK(process.Set(kCrashReporterObject, crash_reporter));
}

// One environment on `loop`, from creation to release. Returns the script's exit code.
int RunEnvironment(const node::InitializationResult& initialization, uv_loop_t* loop) {
  runtime::ScriptEnvironment script_environment(loop, /*log_near_heap_limit=*/false);
  v8::Isolate* isolate = script_environment.isolate();
  v8::Isolate::Scope isolate_scope(isolate);
  v8::Locker locker(isolate);
  v8::HandleScope handle_scope(isolate);

  node::IsolateData* isolate_data = node::CreateIsolateData(isolate, loop, script_environment.platform(), nullptr);
  CHECK(isolate_data) << "the script runtime refused to set up the isolate";
  node::Environment* environment = node::CreateEnvironment(
      isolate_data, isolate->GetCurrentContext(), initialization.args(), initialization.exec_args(), kEnvironmentFlags);
  CHECK(environment) << "the script runtime could not create its environment";
  // The script environment turned detailed source positions on when it made the isolate; asking again now
  // would have the engine walk the heap the bootstrap has just filled.
  node::IsolateSettings settings;
  settings.flags &= ~uint64_t{node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING};
  node::SetIsolateUpForNode(isolate, settings);

  // process.exit() stops the environment instead of ending the process from inside a script callback, so
  // that everything below still shuts down in order; the code it was given is the exit code.
  std::optional<int> exit_requested;
  node::SetProcessExitHandler(environment, [&exit_requested](node::Environment* environment, int exit_code) {
    if (!exit_requested) exit_requested = exit_code;
    node::Stop(environment);
  });

  bool loaded;
  bool main_entry_started = false;
  {
    v8::HandleScope load_scope(isolate);
    loaded = !node::LoadEnvironment(environment, [&](const node::StartExecutionCallbackInfo& info) {
                AddProcessMembers(isolate, info.process_object);
                return runtime::StartScriptRuntimeExecution(info, &main_entry_started);
              }).IsEmpty();
  }
  const v8::Maybe<int> spin_result = node::SpinEventLoop(environment);
  int exit_code = exit_requested ? *exit_requested : spin_result.FromMaybe(1);
  // A start-up that failed before the main entry ran (the error has been logged) must not look like a clean
  // run. What the entry throws is an uncaught exception: one that nothing handles has ended the process through
  // the script runtime's own fatal path already, and one that a listener handled leaves the code as it is.
  if (!loaded && !main_entry_started && !exit_requested && exit_code == 0) exit_code = 1;

  node::Stop(environment, node::StopFlags::kDoNotTerminateIsolate);
  node::FreeEnvironment(environment);
  node::FreeIsolateData(isolate_data);
  return exit_code;
}

// What the road has brought up, and must take down again at its very end.
struct StartedParts {
  bool script_runtime = false;
  bool script_engine = false;
};

// From the runtime's process-wide initialisation to the end of the script.
int InitializeAndRun(const std::vector<std::string>& args, uv_loop_t* loop, StartedParts* started) {
  std::unique_ptr<node::InitializationResult> initialization =
      node::InitializeOncePerProcess(args, kScriptRuntimeInitializationFlags);
  started->script_runtime = true;
  for (const std::string& error : initialization->errors()) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
  }
  if (initialization->early_return()) return initialization->exit_code();

  started->script_engine = true;
  StartWorkerPool();
  runtime::CrashReporterClient::Create();
  crash::InitializeCrashReporting(/*initial_client=*/false, runtime::kScriptRuntimeCrashProcessType);
  runtime::SetProcessTypeCrashKey(*base::CommandLine::ForCurrentProcess());
  runtime::SetPlatformCrashKey();

  // The engine needs no preparation here: Debian's V8 has no snapshot file to load, and the product name is
  // only what the crash reporter reports, which its client already answers.
  uv_loop_configure(loop, UV_METRICS_IDLE_TIME);  // for the script runtime's event-loop utilisation figures
  return RunEnvironment(*initialization, loop);
}

}  // namespace

int RunAsScriptRuntime(int argc, const char* const* argv) {
  DCHECK_ON_MAIN_THREAD();
  if (argc < 1 || !argv || !argv[0] || !base::CommandLine::Init(argc, argv)) {
    LOG(ERROR) << kUnusableCommandLineMessage;
    return kUnusableCommandLineExitCode;
  }
  runtime::SetUpBindingPolicy();

  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  if (!fuses::kScriptRuntimeOptionVariables) {
    environment->UnSetVar(runtime::kRuntimeOptionsVariable);
    environment->UnSetVar(runtime::kExtraCertificatesVariable);
  }
  // The engine start-up step that the main delegate's first hook also runs has nothing to do on Linux.

  uv_loop_t* loop = uv_default_loop();
  auto task_runner = base::MakeRefCounted<runtime::EventLoopTaskRunner>(loop);
  StartedParts started;
  int exit_code;
  {
    base::SingleThreadTaskRunner::CurrentDefaultHandle default_runner(task_runner);
    InstallEmptyFeatureList();
    // Without a process-type switch this is the main process's set and the common set.
    runtime::RegisterBuiltinModules();

    const std::vector<std::string> args(argv, argv + argc);
    if (std::optional<std::string_view> refused = FindRefusedScriptRuntimeFlag(args)) {
      LOG(ERROR) << kRefusedFlagMessagePrefix << *refused << kRefusedFlagMessageSuffix;
      exit_code = kRefusedFlagExitCode;
    } else {
      exit_code = InitializeAndRun(args, loop, &started);
    }
  }
  // Engine tasks still pending are dropped; the loop turn frees the handles closed since the script ended.
  task_runner->Shutdown();
  task_runner = nullptr;
  uv_run(loop, UV_RUN_NOWAIT);

  StopWorkerPool();
  if (started.script_engine) v8::V8::Dispose();
  // Gives the terminal back as it was (modes, signal handlers).
  if (started.script_runtime) node::TearDownOncePerProcess();
  return exit_code;
}

}  // namespace app
