/*
 * Gives each frame that is to have the script runtime a node environment on its script context,
 * and takes it down when the context is released. environments_ owns the environments and keeps
 * each one's process object, on which the frame's events are emitted; runtime_frames_ is the first
 * test for every later call about a frame. All frame environments share one integration object and
 * its loop, which is initialised by the first frame and polled once an environment has become
 * current_environment_. Worker contexts take a separate path: after a filter they are passed to
 * WorkerRuntimeObserver, and nothing about them is stored here.
 */
#include "src/renderer/script_integrated_renderer_client.h"

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/renderer_isolate.h"
#include "engine/renderer/web/worker_global_scope.h"
#include "src/binding/event_emission.h"
#include "src/renderer/kept_web_globals.h"
#include "src/renderer/worker_runtime_observer.h"
#include "src/runtime/page_switches.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/script_runtime_integration.h"

namespace renderer {
namespace {

// Worker scopes that never get the script runtime: the other kinds' (a dedicated worker's is the only kind this
// runtime serves) and those whose own test says so.
bool IsExcludedWorkerScope(const web::WorkerGlobalScope& scope) {
  return scope.kind() == web::WorkerScopeKind::kShared || scope.kind() == web::WorkerScopeKind::kService ||
         scope.IsWorkletScope();
}

// The worker hooks' filters: a dedicated worker's context in a renderer whose pages allow the runtime in
// workers.
bool MayLoadScriptRuntimeInWorker(v8::Local<v8::Context> context) {
  const web::WorkerGlobalScope* scope = web::WorkerGlobalScope::FromContext(context);
  // A context without a worker scope is turned away here as well.
  if (!scope || IsExcludedWorkerScope(*scope)) return false;
  // Asks whether the command line exists before reading it, so an uninitialised one simply means
  // no runtime.
  return base::CommandLine::InitializedForCurrentProcess() &&
         base::CommandLine::ForCurrentProcess()->HasSwitch(runtime::kScriptRuntimeInWorkerSwitch);
}

}  // namespace

// The process bindings are built from the integration's loop, so integration_ has to be made
// first; that follows from the order in which the class declares the two members.
ScriptIntegratedRendererClient::ScriptIntegratedRendererClient()
    : integration_(std::make_unique<runtime::ScriptRuntimeIntegration>(runtime::ScriptRuntimeKind::kRenderer)),
      process_bindings_(std::make_unique<runtime::ProcessBindings>(integration_->loop())) {}

ScriptIntegratedRendererClient::~ScriptIntegratedRendererClient() {
  // Each context must have gone through WillReleaseScriptContext by now, as that is where entries
  // leave the map.
  CHECK(environments_.empty()) << "frame environments outlive their frames";
}

void ScriptIntegratedRendererClient::DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) {
  if (!ShouldLoadScriptRuntime(frame)) return;
  runtime_frames_.insert(&frame);
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Done for the first frame only; later frames reuse the same initialised runtime and just get an
  // environment of their own.
  if (!runtime_initialized_) {
    integration_->Initialize(context);
    integration_->PrepareEmbedThread();
    runtime_initialized_ = true;
  }
  // The context has to be prepared for node before an environment can be created on it.
  CHECK(node::InitializeContext(context).FromMaybe(false)) << "the script runtime refused the frame's context";

  web::RendererIsolate* renderer_isolate = web::RendererIsolate::Current();
  CHECK(renderer_isolate);
  // The page's scripts end the start-up through process._endStartLoop(); a renderer has no start-up spin.
  std::shared_ptr<node::Environment> environment =
      integration_->CreateEnvironment(context, renderer_isolate->platform(), base::BindRepeating([] {}));
  KeepWebGlobals(context);
  v8::Local<v8::Object> process = runtime::GetProcessObject(context);
  // The key is the bare pointer, so the environment found from a context leads straight to its
  // entry; the shared_ptr in the entry keeps it alive.
  environments_.emplace(environment.get(), FrameEnvironment{environment, v8::Global<v8::Object>(isolate, process)});

  // Both bindings go on before LoadEnvironment, so the scripts started there already see them.
  process_bindings_->BindProcess(isolate, process);
  BindProcess(isolate, process, frame);
  integration_->LoadEnvironment(environment.get());
  {
    // A frame's environment tells it is loaded under the name the sandboxed client uses too.
    node::CallbackScope callback_scope(environment.get(), process, node::async_context{0, 0});
    binding::EmitEvent(isolate, process, kLoadedEvent);
  }

  // The first environment drives the loop, and a later frame leaves it in place while it is
  // current. The entry is looked up again because scripts have run since it was added, and a
  // release in the meantime would have removed it; the local shared_ptr still keeps the pointer
  // valid here.
  if (!current_environment_ && environments_.count(environment.get())) {
    current_environment_ = environment.get();
    integration_->SetEnvironment(current_environment_);
    integration_->StartPolling();
  }
}

void ScriptIntegratedRendererClient::WillReleaseScriptContext(v8::Local<v8::Context> context, web::Frame& frame) {
  if (runtime_frames_.erase(&frame) == 0) return;
  node::Environment* environment = node::GetCurrentEnvironment(context);
  auto found = environments_.find(environment);
  if (!environment || found == environments_.end()) return;
  v8::Isolate* isolate = context->GetIsolate();
  {
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(context);
    // "exit" is emitted while the environment is still whole and in the map, so listeners can use
    // the runtime one last time.
    binding::EmitEvent(isolate, found->second.process.Get(isolate), kExitEvent);
  }
  // The integration must let go of the environment before it is erased, or it would go on with a
  // dangling pointer. With current_environment_ null, the next environment created takes the
  // place.
  if (current_environment_ == environment) {
    integration_->SetEnvironment(nullptr);
    current_environment_ = nullptr;
  }
  process_bindings_->RemoveEnvironment(environment);
  // The environment's clean-up must not run the page's microtasks.
  const v8::MicrotasksPolicy policy = isolate->GetMicrotasksPolicy();
  // Under the explicit policy V8 does not run microtasks by itself when a call returns. The
  // frame's former policy is put back straight after the erase.
  isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
  environments_.erase(found);
  isolate->SetMicrotasksPolicy(policy);
}

node::Environment* ScriptIntegratedRendererClient::GetEnvironment(web::Frame& frame) {
  if (!runtime_frames_.count(&frame)) return nullptr;
  v8::HandleScope handle_scope(frame.script_contexts().isolate());
  v8::Local<v8::Context> context = GetContext(frame);
  if (context.IsEmpty()) return nullptr;
  node::Environment* environment = node::GetCurrentEnvironment(context);
  // Only an environment made by this client is returned. It stays owned by the map, so the pointer
  // is good until the context is released.
  return environments_.count(environment) ? environment : nullptr;
}

void ScriptIntegratedRendererClient::EmitOnFrame(web::Frame& frame, const char* event) {
  node::Environment* environment = GetEnvironment(frame);
  if (!environment) return;
  v8::Isolate* isolate = frame.script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetContext(frame);
  v8::Context::Scope context_scope(context);
  // Taken from the stored handle and not from the page's global, where the object may no longer
  // be. The lookup cannot miss, as GetEnvironment has just found the entry.
  v8::Local<v8::Object> process = environments_.at(environment).process.Get(isolate);
  // The environment's ticks and microtasks run when the listeners return.
  node::CallbackScope callback_scope(environment, process, node::async_context{0, 0});
  binding::EmitEvent(isolate, process, event);
}

void ScriptIntegratedRendererClient::WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) {
  if (!MayLoadScriptRuntimeInWorker(context)) return;
  // The process's runtime is initialised once, by the first frame environment, before any page script could
  // start a worker.
  if (!runtime::IsScriptRuntimeInitialized()) return;
  // With an observer already current, the worker is not given a second environment.
  if (WorkerRuntimeObserver::Current()) return;
  WorkerRuntimeObserver::Create()->ScriptReadyForEvaluation(context);
}

void ScriptIntegratedRendererClient::WillDestroyWorkerContext(v8::Local<v8::Context> context) {
  if (!MayLoadScriptRuntimeInWorker(context)) return;
  if (WorkerRuntimeObserver* observer = WorkerRuntimeObserver::Current()) observer->ContextWillDestroy(context);
}

void ScriptIntegratedRendererClient::RunScriptsAtDocumentStart(web::Frame& frame) {
  EmitOnFrame(frame, kDocumentStartEvent);
}

void ScriptIntegratedRendererClient::RunScriptsAtDocumentEnd(web::Frame& frame) {
  EmitOnFrame(frame, kDocumentEndEvent);
}

}  // namespace renderer
