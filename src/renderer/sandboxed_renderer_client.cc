/*
 * Gives each frame that is to have the script runtime a binding object, and runs the sandbox
 * script with it when the frame's script context is made. DidCreateScriptContext adds the frame to
 * runtime_frames_, builds the binding and a require function, runs the script and then reports
 * "loaded"; the document events and "exit" go out later through the same hidden function.
 * runtime_frames_ decides who hears events: a frame not in it is skipped, and releasing its
 * context takes it out. The free callbacks at the top serve calls from script and keep what they
 * need on the context's global or in the function's data.
 */
#include "src/renderer/sandboxed_renderer_client.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/time.h"
#include "engine/renderer/web/frame.h"
#include "src/binding/dictionary.h"
#include "src/runtime/builtin_module_registration.h"
#include "src/runtime/builtin_scripts.h"
#include "src/runtime/process_bindings.h"
#include "src/runtime/process_metrics.h"
#include "src/runtime/run_builtin_script.h"

namespace renderer {
namespace {

constexpr char kProcessTypeText[] = "renderer";
// A built-in script may ask for the script runtime's event emitter; the sandbox has its own.
constexpr char kEventsModuleName[] = "events";
constexpr char kSandboxEventsScriptId[] = "kestrane/js2c/sandbox/events";

// The length is passed along, so `text` needs no terminating NUL and may hold NULs inside.
// ToLocalChecked ends the process when V8 cannot make the string, for instance because it is too
// long.
v8::Local<v8::String> Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

// ForApi looks the name up in a registry of the isolate, so the same name gives the same key on
// every call; with a fresh private symbol each time, a stored value could not be found again.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, Text(isolate, name));
}

// binding.get(name): the exports of a registered module, kept per context on its global.
void GetBuiltinModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsString()) {
    isolate->ThrowException(v8::Exception::TypeError(Text(isolate, "A module name is a string")));
    return;
  }
  v8::String::Utf8Value utf8(isolate, info[0]);
  const std::string name(*utf8, utf8.length());

  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Private> cache_key = PrivateKey(isolate, kModuleCacheKey);
  v8::Local<v8::Value> cache_value;
  if (!global->GetPrivate(context, cache_key).ToLocal(&cache_value)) return;
  // On the first call in a context the private property is undefined, so the cache is made and
  // stored here; later calls get that same object.
  if (!cache_value->IsObject()) {
    cache_value = v8::Object::New(isolate);
    if (!global->SetPrivate(context, cache_key, cache_value).FromMaybe(false)) return;
  }
  v8::Local<v8::Object> cache = cache_value.As<v8::Object>();
  v8::Local<v8::String> key = info[0].As<v8::String>();
  bool cached = false;
  // Own properties only: a name such as "toString" would otherwise be found on Object.prototype
  // and returned as if it were a module's exports.
  if (!cache->HasOwnProperty(context, key).To(&cached)) return;
  if (cached) {
    v8::Local<v8::Value> exports;
    if (cache->Get(context, key).ToLocal(&exports)) info.GetReturnValue().Set(exports);
    return;
  }
  const node::node_module* record = runtime::FindRegisteredModule(name);
  // A record without a context-aware register function counts as unknown, since that function is
  // the only way used here to fill the exports.
  if (!record || !record->nm_context_register_func) {
    isolate->ThrowException(v8::Exception::Error(Text(isolate, NoSuchModuleMessage(name))));
    return;
  }
  v8::Local<v8::Object> exports = v8::Object::New(isolate);
  record->nm_context_register_func(exports, v8::Null(isolate), context, record->nm_priv);
  // Stored once registration has returned, so the next get() of this name in the context yields
  // the same exports object and does not register the module again.
  if (!cache->Set(context, key, exports).FromMaybe(false)) return;
  info.GetReturnValue().Set(exports);
}

// binding.compileScriptSource(source): the completion value; nothing when it does not compile (the exception
// stays pending for the caller) or throws.
void CompileScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> source;
  // ToString can run script, such as an object's own toString, and may throw; the call then
  // returns with that exception pending.
  if (info.Length() < 1 || !info[0]->ToString(context).ToLocal(&source)) return;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context, source).ToLocal(&script) || !script->Run(context).ToLocal(&result)) return;
  info.GetReturnValue().Set(result);
}

void Uptime(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The External carries the client pointer that InitializeBindings put in the function's data.
  auto* client = static_cast<SandboxedRendererClient*>(info.Data().As<v8::External>()->Value());
  info.GetReturnValue().Set(client->GetUptime());
}

// The `require` of the sandbox script: the runtime's built-in scripts by id, each run with (process, require).
void RequireBuiltinScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Index 0 holds the process object and index 1 this very function, so a script loaded from here
  // gets the same pair as the sandbox script's own requires.
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  if (info.Length() < 1 || !info[0]->IsString()) {
    isolate->ThrowException(v8::Exception::TypeError(Text(isolate, "require() needs a script id")));
    return;
  }
  v8::String::Utf8Value utf8(isolate, info[0]);
  std::string id(*utf8, utf8.length());
  // Replaced before the checks below, so the short name passes the prefix test; other ids have to
  // carry the prefix themselves.
  if (id == kEventsModuleName) id = kSandboxEventsScriptId;
  if (!id.starts_with(runtime::kBuiltinScriptIdPrefix) || !runtime::FindBuiltinScript(id)) {
    isolate->ThrowException(v8::Exception::Error(Text(isolate, "No built-in script " + id)));
    return;
  }
  v8::Local<v8::Value> process;
  v8::Local<v8::Value> require;
  if (!data->Get(context, 0).ToLocal(&process) || !data->Get(context, 1).ToLocal(&require)) return;
  v8::Local<v8::Value> result;
  if (runtime::RunBuiltinScript(context, id, {Text(isolate, "process"), Text(isolate, "require")}, {process, require})
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

v8::Local<v8::Function> NewFunction(v8::Local<v8::Context> context, v8::FunctionCallback callback,
                                    v8::Local<v8::Value> data = v8::Local<v8::Value>()) {
  return v8::Function::New(context, callback, data).ToLocalChecked();
}

}  // namespace

std::string NoSuchModuleMessage(const std::string& name) {
  // This first pass writes nothing and returns the length without the NUL. The second pass needs
  // one byte more for the NUL, which the resize after it drops again.
  const int written = std::snprintf(nullptr, 0, kNoSuchModuleFormat, name.c_str());
  if (written < 0) return std::string();
  std::string text(static_cast<size_t>(written) + 1, '\0');
  std::snprintf(text.data(), text.size(), kNoSuchModuleFormat, name.c_str());
  text.resize(static_cast<size_t>(written));
  // At most 1023 bytes stay, one being kept for the NUL. The loop then backs up while the first
  // byte cut off is a UTF-8 continuation byte: with 2025 bytes of text and a three-byte character
  // at 1022 to 1024, length goes from 1023 to 1022 and the character is dropped whole. A text that
  // fits is not touched.
  size_t length = std::min(text.size(), kModuleErrorBufferSize - 1);
  while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  text.resize(length);
  return text;
}

void SandboxedRendererClient::InvokeHiddenCallback(v8::Local<v8::Context> context, const char* event) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Catches what the lookup or the called function throws, so that reporting an event leaves no
  // exception pending in the caller.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> function;
  if (!context->Global()->GetPrivate(context, PrivateKey(isolate, kHiddenEventFunctionKey)).ToLocal(&function) ||
      !function->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> argv[] = {Text(isolate, event)};
  static_cast<void>(function.As<v8::Function>()->Call(context, function, std::size(argv), argv));
}

// The metrics live as long as the client, which keeps ownership while InitializeBindings hands out
// a plain pointer to them.
SandboxedRendererClient::SandboxedRendererClient() : metrics_(runtime::ProcessMetrics::CreateCurrentProcessMetrics()) {}

void SandboxedRendererClient::RenderThreadStarted() {
  RendererClientCore::RenderThreadStarted();
  // The modules the binding's getter finds: once per process, as the script runtime would register them.
  runtime::RegisterBuiltinModules();
}

SandboxedRendererClient::~SandboxedRendererClient() = default;

double SandboxedRendererClient::GetUptime() const {
  // The division is in floating point, so fractions survive: 1500000 microseconds give 1.5.
  return (base::Time::Now() - metrics_->GetCreationTime()).InMicrosecondsF() / 1000000.0;
}

// Fills `binding` in place and must finish before the sandbox script runs. Each CHECK ends the
// process if a property cannot be set, so no script starts with half a binding.
void SandboxedRendererClient::InitializeBindings(v8::Local<v8::Object> binding, v8::Local<v8::Context> context,
                                                 web::Frame& frame) {
  v8::Isolate* isolate = context->GetIsolate();
  CHECK(binding->Set(context, Text(isolate, kModuleGetterName), NewFunction(context, &GetBuiltinModule))
            .FromMaybe(false));
  CHECK(binding->Set(context, Text(isolate, kCompileFunctionName), NewFunction(context, &CompileScript))
            .FromMaybe(false));
  v8::Local<v8::Object> process = v8::Object::New(isolate);
  // The binding holds a reference to this object, so the properties added below show up on
  // binding.process as well.
  CHECK(binding->Set(context, Text(isolate, kBindingProcessKey), process).FromMaybe(false));

  runtime::ProcessBindings::BindTo(binding::Dictionary(isolate, process), metrics_.get());
  BindProcess(isolate, process, frame);
  CHECK(
      process
          ->Set(context, Text(isolate, kUptimeMethod), NewFunction(context, &Uptime, v8::External::New(isolate, this)))
          .FromMaybe(false));
  const std::vector<std::string>& argv = base::CommandLine::ForCurrentProcess()->argv();
  v8::Local<v8::Array> arguments = v8::Array::New(isolate, static_cast<int>(argv.size()));
  for (size_t index = 0; index < argv.size(); ++index) {
    CHECK(arguments->Set(context, static_cast<uint32_t>(index), Text(isolate, argv[index])).FromMaybe(false));
  }
  CHECK(process->Set(context, Text(isolate, "argv"), arguments).FromMaybe(false));
  // Script can neither reassign nor delete the properties defined with these attributes; argv
  // above is an ordinary, writable property.
  const auto read_only = static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete);
  CHECK(process->DefineOwnProperty(context, Text(isolate, "pid"), v8::Integer::New(isolate, getpid()), read_only)
            .FromMaybe(false));
  CHECK(process->DefineOwnProperty(context, Text(isolate, "sandboxed"), v8::True(isolate), read_only).FromMaybe(false));
  CHECK(process->DefineOwnProperty(context, Text(isolate, "type"), Text(isolate, kProcessTypeText), read_only)
            .FromMaybe(false));
}

void SandboxedRendererClient::DidCreateScriptContext(v8::Local<v8::Context> context, web::Frame& frame) {
  if (!ShouldLoadScriptRuntime(frame)) return;
  // Recorded before any script runs, since the later events and the release look the frame up
  // here.
  runtime_frames_.insert(&frame);
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> binding = v8::Object::New(isolate);
  InitializeBindings(binding, context, frame);
  v8::Local<v8::Value> process;
  CHECK(binding->Get(context, Text(isolate, kBindingProcessKey)).ToLocal(&process));
  // The array is made empty and filled after the function, because one of its elements is the
  // function itself.
  v8::Local<v8::Array> require_data = v8::Array::New(isolate, 2);
  v8::Local<v8::Function> require = NewFunction(context, &RequireBuiltinScript, require_data);
  CHECK(require_data->Set(context, 0, process).FromMaybe(false));
  CHECK(require_data->Set(context, 1, require).FromMaybe(false));
  // A failure of the script is logged there; the frame still hears that it loaded.
  static_cast<void>(runtime::RunBuiltinScript(
      context, kSandboxScriptId, {Text(isolate, kSandboxBindingParameter), Text(isolate, kSandboxRequireParameter)},
      {binding, require}));
  InvokeHiddenCallback(context, kLoadedEvent);
}

void SandboxedRendererClient::WillReleaseScriptContext(v8::Local<v8::Context> context, web::Frame& frame) {
  // The erase is also the test: a frame that never got the runtime, or whose context was already
  // released, gets no "exit".
  if (runtime_frames_.erase(&frame) == 0) return;
  // Closing this scope does not run the queued microtasks, so the page's promises are not driven
  // from a context on its way out.
  v8::MicrotasksScope microtasks(context->GetIsolate(), v8::MicrotasksScope::kDoNotRunMicrotasks);
  InvokeHiddenCallback(context, kExitEvent);
}

void SandboxedRendererClient::EmitProcessEvent(web::Frame& frame, const char* event) {
  if (!runtime_frames_.count(&frame)) return;
  // GetContext returns a local handle, so a handle scope has to be open before it is called;
  // InvokeHiddenCallback opens its own only later.
  v8::HandleScope handle_scope(frame.script_contexts().isolate());
  v8::Local<v8::Context> context = GetContext(frame);
  if (context.IsEmpty()) return;
  v8::MicrotasksScope microtasks(context->GetIsolate(), v8::MicrotasksScope::kDoNotRunMicrotasks);
  InvokeHiddenCallback(context, event);
}

void SandboxedRendererClient::RunScriptsAtDocumentStart(web::Frame& frame) {
  EmitProcessEvent(frame, kDocumentStartEvent);
}

void SandboxedRendererClient::RunScriptsAtDocumentEnd(web::Frame& frame) { EmitProcessEvent(frame, kDocumentEndEvent); }

}  // namespace renderer
