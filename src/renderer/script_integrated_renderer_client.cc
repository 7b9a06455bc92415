#include "src/renderer/script_integrated_renderer_client.h"

#include <string>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/renderer_isolate.h"
#include "src/binding/event_emission.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/script_runtime_integration.h"

namespace renderer {
namespace {

// The engine's web globals that the runtime's bootstrap replaces or removes: kept under "blink" + name, for the
// init script to put back.
constexpr const char* kKeptGlobals[] = {"fetch", "Response", "FormData", "Request", "Headers", "EventSource"};
constexpr char kKeptGlobalPrefix[] = "blink";

v8::Local<v8::String> Text(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

void KeepWebGlobals(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  for (const char* name : kKeptGlobals) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> value;
    if (!global->Get(context, Text(isolate, name)).ToLocal(&value)) continue;
    CHECK(global->Set(context, Text(isolate, std::string(kKeptGlobalPrefix) + name), value).FromMaybe(false));
  }
}

}  // namespace

ScriptIntegratedRendererClient::ScriptIntegratedRendererClient()
    : integration_(std::make_unique<runtime::ScriptRuntimeIntegration>(runtime::ScriptRuntimeKind::kRenderer)),
      process_bindings_(std::make_unique<runtime::ProcessBindings>(integration_->loop())) {}

ScriptIntegratedRendererClient::~ScriptIntegratedRendererClient() {
  CHECK(environments_.empty()) << "frame environments outlive their frames";
}

void ScriptIntegratedRendererClient::DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) {
  if (!ShouldLoadScriptRuntime(frame)) return;
  runtime_frames_.insert(&frame);
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  if (!runtime_initialized_) {
    integration_->Initialize(context);
    integration_->PrepareEmbedThread();
    runtime_initialized_ = true;
  }
  CHECK(node::InitializeContext(context).FromMaybe(false)) << "the script runtime refused the frame's context";

  web::RendererIsolate* renderer_isolate = web::RendererIsolate::Current();
  CHECK(renderer_isolate);
  // The page's scripts end the start-up through process._endStartLoop(); a renderer has no start-up spin.
  std::shared_ptr<node::Environment> environment =
      integration_->CreateEnvironment(context, renderer_isolate->platform(), base::BindRepeating([] {}));
  KeepWebGlobals(context);
  environments_.emplace(environment.get(), environment);

  v8::Local<v8::Object> process = runtime::GetProcessObject(context);
  process_bindings_->BindProcess(isolate, process);
  BindProcess(isolate, process, frame);
  integration_->LoadEnvironment(environment.get());
  {
    // A frame's environment tells it is loaded under the name the sandboxed client uses too.
    node::CallbackScope callback_scope(environment.get(), process, node::async_context{0, 0});
    binding::EmitEvent(isolate, process, kLoadedEvent);
  }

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
    binding::EmitEvent(isolate, runtime::GetProcessObject(context), kExitEvent);
  }
  if (current_environment_ == environment) {
    integration_->SetEnvironment(nullptr);
    current_environment_ = nullptr;
  }
  process_bindings_->RemoveEnvironment(environment);
  // The environment's clean-up must not run the page's microtasks.
  const v8::MicrotasksPolicy policy = isolate->GetMicrotasksPolicy();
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
  return environments_.count(environment) ? environment : nullptr;
}

void ScriptIntegratedRendererClient::EmitOnFrame(web::Frame& frame, const char* event) {
  node::Environment* environment = GetEnvironment(frame);
  if (!environment) return;
  v8::Isolate* isolate = frame.script_contexts().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetContext(frame);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> process = runtime::GetProcessObject(context);
  // The environment's ticks and microtasks run when the listeners return.
  node::CallbackScope callback_scope(environment, process, node::async_context{0, 0});
  binding::EmitEvent(isolate, process, event);
}

void ScriptIntegratedRendererClient::RunScriptsAtDocumentStart(web::Frame& frame) {
  EmitOnFrame(frame, kDocumentStartEvent);
}

void ScriptIntegratedRendererClient::RunScriptsAtDocumentEnd(web::Frame& frame) {
  EmitOnFrame(frame, kDocumentEndEvent);
}

}  // namespace renderer
