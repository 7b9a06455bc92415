#include "src/runtime/isolate_hooks.h"

#include <node.h>

#include <cstdint>

#include "engine/base/logging.h"
#include "src/binding/current_environment.h"
#include "src/binding/microtask_guard.h"
#include "src/runtime/crash_keys.h"
#include "src/runtime/process_type.h"

namespace runtime {

namespace {

constexpr char kFatalScriptError[] = "Fatal script error ";
constexpr char kFatalErrorMessageKey[] = "fatal-script-error-reason";
constexpr char kFatalErrorLocationKey[] = "fatal-script-error-call-at";

// Where the script runtime keeps, in each of its contexts, whether code generation is allowed (the vm
// module's codeGeneration options): true or undefined allows, anything else refuses. The unit tests check
// these places against contexts made with each option.
constexpr int kRuntimeAllowWasmCodeGenerationSlot = 34;
constexpr int kRuntimeAllowStringCodeGenerationSlot = 36;

bool RuntimeSlotAllows(v8::Local<v8::Context> context, int slot) {
  if (context->GetNumberOfEmbedderDataFields() <= static_cast<uint32_t>(slot)) return true;
  v8::Local<v8::Value> allowed = context->GetEmbedderData(slot);
  return allowed->IsUndefined() || allowed->IsTrue();
}

// The script runtime's own decisions for its contexts.
bool RuntimeAllowsWasmCodeGeneration(v8::Local<v8::Context> context) {
  return RuntimeSlotAllows(context, kRuntimeAllowWasmCodeGenerationSlot);
}
bool RuntimeAllowsStringCodeGeneration(v8::Local<v8::Context> context) {
  return RuntimeSlotAllows(context, kRuntimeAllowStringCodeGenerationSlot);
}

// The browser engine's decisions for page contexts. Renderer pages carry no content-security policy yet,
// and without one the engine allows both kinds of code generation.
bool BrowserEngineAllowsWasmCodeGeneration(v8::Local<v8::Context> context) { return true; }
bool BrowserEngineAllowsStringCodeGeneration(v8::Local<v8::Context> context) { return true; }

// Who answers a module hook for a context.
enum class ModuleHookOwner { kScriptRuntime, kBrowserEngine, kNobody };

// The world a page context belongs to, when the context is a frame's; renderers have no frames yet.
bool GetFrameWorldId(v8::Local<v8::Context> context, int* world_id) { return false; }

ModuleHookOwner ChooseModuleHookOwner(v8::Local<v8::Context> context, bool module_known_to_runtime) {
  bool runtime_context = IsScriptRuntimeContext(context);
  if (!IsRendererProcess()) return runtime_context ? ModuleHookOwner::kScriptRuntime : ModuleHookOwner::kNobody;
  if (!runtime_context) return ModuleHookOwner::kBrowserEngine;
  if (module_known_to_runtime) return ModuleHookOwner::kScriptRuntime;
  int world_id = 0;
  if (GetFrameWorldId(context, &world_id) && world_id == kScriptRuntimeWorldId) return ModuleHookOwner::kScriptRuntime;
  return ModuleHookOwner::kBrowserEngine;
}

// A refused dynamic import: the engine expects an empty answer to come with a pending exception.
v8::MaybeLocal<v8::Promise> RefuseModuleImport(v8::Local<v8::Context> context, const char* reason) {
  v8::Isolate* isolate = context->GetIsolate();
  isolate->ThrowException(
      v8::Exception::Error(v8::String::NewFromUtf8(isolate, reason, v8::NewStringType::kNormal).ToLocalChecked()));
  return {};
}

}  // namespace

bool IsScriptRuntimeContext(v8::Local<v8::Context> context) {
  return !context.IsEmpty() && node::GetCurrentEnvironment(context) != nullptr;
}

void OnFatalScriptError(const char* location, const char* message) {
  LOG(ERROR) << kFatalScriptError << (location ? location : "") << ":" << (message ? message : "");
  SetCrashKey(kFatalErrorMessageKey, message ? message : "");
  SetCrashKey(kFatalErrorLocationKey, location ? location : "");
  // An access fault rather than an abort: the crash reporter records faults with the process's crash keys.
  volatile uintptr_t fault_address = 8;
  *reinterpret_cast<volatile int*>(fault_address) = 0;
  __builtin_trap();
}

bool CheckCodeGeneration(v8::Local<v8::Context> context, v8::Local<v8::String> source) {
  if (IsScriptRuntimeContext(context)) return RuntimeAllowsWasmCodeGeneration(context);
  if (IsRendererProcess()) return BrowserEngineAllowsWasmCodeGeneration(context);
  return false;
}

v8::ModifyCodeGenerationFromStringsResult CheckStringCodeGeneration(v8::Local<v8::Context> context,
                                                                    v8::Local<v8::Value> source, bool is_code_like) {
  bool runtime_context = IsScriptRuntimeContext(context);
  bool renderer = IsRendererProcess();
  v8::ModifyCodeGenerationFromStringsResult result;
  if (runtime_context && renderer) {
    result.codegen_allowed =
        BrowserEngineAllowsStringCodeGeneration(context) || RuntimeAllowsStringCodeGeneration(context);
  } else if (runtime_context) {
    result.codegen_allowed = RuntimeAllowsStringCodeGeneration(context);
  } else {
    // Outside renderers every context that refuses code generation by default is one of the runtime's.
    CHECK(renderer) << "code generation asked for in a context without a script-runtime environment";
    result.codegen_allowed = BrowserEngineAllowsStringCodeGeneration(context);
  }
  return result;
}

void OnScriptErrorMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> data) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  if (!isolate || !isolate->InContext()) return;
  v8::HandleScope scope(isolate);
  node::Environment* environment = binding::CurrentEnvironment(isolate);
  if (!environment) return;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  binding::MicrotaskGuard guard(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
                                v8::MicrotasksScope::kDoNotRunMicrotasks);
  // The environment's asynchronous-context stack is not reachable through the runtime's public embedding
  // interface; the runtime unwinds it itself when the error reaches its uncaught-exception handler.
}

v8::MaybeLocal<v8::Promise> DispatchModuleImport(v8::Local<v8::Context> context,
                                                 v8::Local<v8::Data> host_defined_options,
                                                 v8::Local<v8::Value> resource_name, v8::Local<v8::String> specifier,
                                                 v8::Local<v8::FixedArray> import_assertions) {
  switch (ChooseModuleHookOwner(context, /*module_known_to_runtime=*/false)) {
    case ModuleHookOwner::kScriptRuntime:
      // In the main and utility processes the runtime installs its own hooks over these when it loads its
      // module loader; what reaches here is a context whose environment loads no modules.
      return RefuseModuleImport(context, "import() is not supported in this script-runtime context");
    case ModuleHookOwner::kBrowserEngine:
      return RefuseModuleImport(context, "import() is not supported in this page");
    case ModuleHookOwner::kNobody:
      return RefuseModuleImport(context, "import() is not supported outside the script runtime");
  }
  return {};
}

void DispatchModuleMetaSetup(v8::Local<v8::Context> context, v8::Local<v8::Module> module, v8::Local<v8::Object> meta) {
  // Whether the environment knows the module is the runtime's internal record; without it, the world test
  // decides for renderers. No owner that can reach this hook has a handler to run yet (see
  // DispatchModuleImport), so each leaves import.meta as the engine made it.
  switch (ChooseModuleHookOwner(context, /*module_known_to_runtime=*/false)) {
    case ModuleHookOwner::kScriptRuntime:
    case ModuleHookOwner::kBrowserEngine:
    case ModuleHookOwner::kNobody:
      break;
  }
}

}  // namespace runtime
