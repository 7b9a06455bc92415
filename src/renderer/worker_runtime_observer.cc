#include "src/renderer/worker_runtime_observer.h"

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/renderer/web/worker_global_scope.h"
#include "src/binding/event_emission.h"
#include "src/renderer/kept_web_globals.h"
#include "src/renderer/renderer_client_core.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/script_runtime_integration.h"

namespace renderer {
namespace {

thread_local std::unique_ptr<WorkerRuntimeObserver> t_observer;

// The worker's "exit", called directly: a terminated worker's environment is stopping and takes no more
// callbacks of its own, but its listeners still hear that the worker ends.
void EmitExit(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> process = runtime::GetProcessObject(context);
  v8::Local<v8::Value> emit;
  if (!process->Get(context, gin::StringToSymbol(isolate, binding::kEmitMethodName)).ToLocal(&emit) ||
      !emit->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> name = gin::StringToSymbol(isolate, kExitEvent);
  (void)emit.As<v8::Function>()->Call(context, process, 1, &name);
}

}  // namespace

// static
WorkerRuntimeObserver* WorkerRuntimeObserver::Current() { return t_observer.get(); }

// static
WorkerRuntimeObserver* WorkerRuntimeObserver::Create() {
  t_observer.reset();
  t_observer.reset(new WorkerRuntimeObserver());
  return t_observer.get();
}

WorkerRuntimeObserver::WorkerRuntimeObserver()
    : integration_(std::make_unique<runtime::ScriptRuntimeIntegration>(runtime::ScriptRuntimeKind::kPrivateLoop)),
      process_bindings_(std::make_unique<runtime::ProcessBindings>(integration_->loop())) {}

WorkerRuntimeObserver::~WorkerRuntimeObserver() {
  CHECK(environments_.empty()) << "a worker's environment outlives its context";
  if (isolate_data_) {
    isolate_data_->NotifyIsolateWillBeDisposed();
    isolate_data_.reset();
  }
}

void WorkerRuntimeObserver::ScriptReadyForEvaluation(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kDoNotRunMicrotasks);
  web::WorkerGlobalScope* scope = web::WorkerGlobalScope::FromContext(context);
  CHECK(scope) << "a worker hook for a context that is no worker's";
  if (!gin::PerIsolateData::From(isolate)) isolate_data_ = std::make_unique<gin::PerIsolateData>(isolate);
  integration_->PrepareEmbedThread();
  CHECK(node::InitializeContext(context).FromMaybe(false)) << "the script runtime refused the worker's context";

  std::shared_ptr<node::Environment> environment = integration_->CreateEnvironment(context, scope->platform());
  // The script runtime would end the whole renderer from the worker's thread, while the page's thread still
  // runs: a worker's exit (process.exit(), an exception nothing caught) ends the worker alone. The runtime has
  // emitted "exit" on its way here.
  node::SetProcessExitHandler(environment.get(), [this, scope](node::Environment* environment, int exit_code) {
    exited_by_script_ = true;
    node::Stop(environment, node::StopFlags::kNoFlags);
    scope->host()->CloseFromWorker();
  });
  KeepWebGlobals(context);
  v8::Local<v8::Object> process = runtime::GetProcessObject(context);
  process_bindings_->BindProcess(isolate, process);
  integration_->LoadEnvironment(environment.get());
  integration_->SetEnvironment(environment.get());
  integration_->StartPolling();
  // A terminate() from the page stops the environment, not only the running script: a callback cut short
  // would otherwise leave the environment's async bookkeeping looking corrupted, which ends the process.
  scope->host()->SetScriptInterrupter([stopping = environment.get()] { node::Stop(stopping); });
  environments_.emplace(environment.get(), std::move(environment));
}

void WorkerRuntimeObserver::ContextWillDestroy(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  node::Environment* environment = node::GetCurrentEnvironment(context);
  auto found = environments_.find(environment);
  if (environment && found != environments_.end()) {
    if (web::WorkerGlobalScope* scope = web::WorkerGlobalScope::FromContext(context)) {
      scope->host()->SetScriptInterrupter(nullptr);
    }
    if (!exited_by_script_) EmitExit(context);
    integration_->SetEnvironment(nullptr);
    process_bindings_->RemoveEnvironment(environment);
    // The environment's clean-up must not run the worker's microtasks.
    const v8::MicrotasksPolicy policy = isolate->GetMicrotasksPolicy();
    isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
    environments_.erase(found);
    isolate->SetMicrotasksPolicy(policy);
  }
  t_observer.reset();
}

}  // namespace renderer
