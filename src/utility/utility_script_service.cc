/*
 * Runs one script environment in a utility child, from the Initialize message to the end of the
 * service. The constructor makes the runtime integration and the process bindings; Initialize adds
 * the isolate and the environment on the same loop, loads the script and starts polling. A script
 * exit arrives in OnProcessExit and a closed pipe in OnServicePipeClosed, and both report through
 * NotifyDone. The environment is released in the destructor, and stopped_ tells it whether the
 * exit path has stopped the environment already.
 */
#include "src/utility/utility_script_service.h"

#include <v8.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/converter.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/script_environment.h"
#include "src/runtime/script_runtime_integration.h"
#include "src/utility/parent_port.h"
#include "src/utility/utility_network_state.h"

namespace utility {

// process_bindings_ is built from integration_->loop(), so integration_ must stay declared before
// it in the class.
UtilityScriptService::UtilityScriptService(ipc::PendingReceiver<utility_ipc::ScriptService> receiver,
                                           ParentPort* parent_port, UtilityNetworkState* network_state)
    : parent_port_(parent_port),
      network_state_(network_state),
      integration_(std::make_unique<runtime::ScriptRuntimeIntegration>(runtime::ScriptRuntimeKind::kUtility)),
      process_bindings_(std::make_unique<runtime::ProcessBindings>(integration_->loop())) {
  DCHECK_ON_MAIN_THREAD();
  if (!receiver.is_valid()) return;
  receiver_.Bind(std::move(receiver));
  // Unretained: the receiver is a member and runs nothing once it is gone.
  receiver_.set_disconnect_handler(base::BindOnce(&UtilityScriptService::OnServicePipeClosed, base::Unretained(this)));
}

UtilityScriptService::~UtilityScriptService() {
  DCHECK_ON_MAIN_THREAD();
  // The main process closed the pipe while the script still ran.
  if (environment_ && !stopped_) StopEnvironment();
  // environment_ is null if Initialize did not run or returned early; there is then no runner to
  // destroy.
  if (environment_) {
    // Here rather than in the exit handler, which runs inside a script call: the runner's clean-up deletes
    // objects (ports) whose calls may be on the stack then.
    script_environment_->DestroyMicrotaskRunner();
    integration_->SetEnvironment(nullptr);
  }
  // Users go before what they use: the environment runs on script_environment_'s isolate, and both
  // were built on the loop from integration_.
  environment_.reset();
  script_environment_.reset();
  process_bindings_.reset();
  integration_.reset();
  receiver_.reset();
}

void UtilityScriptService::Initialize(utility_ipc::ScriptServiceParams params) {
  DCHECK_ON_MAIN_THREAD();
  // Tested before params is moved from, so a repeated call leaves the port and the network state
  // as they were.
  if (runtime::IsScriptRuntimeInitialized()) return;
  parent_port_->Initialize(std::move(params.parent_port));
  network_state_->Initialize(std::move(params.url_loader_factory), std::move(params.host_resolver),
                             params.auth_requests_through_main_process);

  script_environment_ = std::make_unique<runtime::ScriptEnvironment>(integration_->loop(),
                                                                     /*log_near_heap_limit=*/false);
  v8::Isolate* isolate = script_environment_->isolate();
  // V8 needs an open handle scope before the local handles below are made.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  integration_->Initialize(context);

  std::vector<std::string> args = {base::CommandLine::ForCurrentProcess()->GetProgram().value()};
  args.insert(args.end(), params.arguments.begin(), params.arguments.end());
  environment_ = integration_->CreateEnvironmentWithArgs(context, script_environment_->platform(), std::move(args),
                                                         params.script_runtime_arguments);
  // Unretained: the environment is stopped and released before the service goes.
  node::SetProcessExitHandler(environment_.get(), [this](node::Environment* environment, int exit_code) {
    OnProcessExit(environment, exit_code);
  });

  v8::Local<v8::Object> process = runtime::GetProcessObject(context);
  process_bindings_->BindProcess(isolate, process);
  // Stored before LoadEnvironment, because the init script looks the path up. If V8 reports an
  // exception, FromMaybe(false) makes the CHECK fail.
  CHECK(process
            ->SetPrivate(context, v8::Private::ForApi(isolate, gin::StringToV8(isolate, kScriptPathPrivateKey)),
                         gin::StringToV8(isolate, params.script_path))
            .FromMaybe(false));

  script_environment_->CreateMicrotaskRunner();
  integration_->SetEnvironment(environment_.get());
  // A failed load is logged and does not end the service: polling starts all the same.
  if (!integration_->LoadEnvironment(environment_.get())) LOG(ERROR) << "The utility process's scripts failed";
  integration_->PrepareEmbedThread();
  integration_->StartPolling();
}

void UtilityScriptService::StopEnvironment() {
  node::Stop(environment_.get(), node::StopFlags::kDoNotTerminateIsolate);
  stopped_ = true;
}

// Stops the environment but does not free it, since this runs inside a script call. The pipe
// carries the code as unsigned, so -1 travels as 4294967295, while NotifyDone gets the signed
// value.
void UtilityScriptService::OnProcessExit(node::Environment* environment, int exit_code) {
  if (stopped_) return;
  StopEnvironment();
  receiver_.ResetWithReason(static_cast<uint32_t>(exit_code), utility_ipc::kScriptExitText);
  NotifyDone(exit_code);
}

// The environment may still be running here; stopping it is left to the destructor.
void UtilityScriptService::OnServicePipeClosed() { NotifyDone(0); }

}  // namespace utility
