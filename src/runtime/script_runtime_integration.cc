#include "src/runtime/script_runtime_integration.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "build_fuses.h"
#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_path.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/common/engine_version.h"
#include "product_version.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/runtime/application_shutdown.h"
#include "src/runtime/builtin_module_registration.h"
#include "src/runtime/builtin_scripts.h"
#include "src/runtime/event_object_constructor.h"
#include "src/runtime/isolate_hooks.h"
#include "src/runtime/packaged_application.h"
#include "src/runtime/process_arguments.h"
#include "src/runtime/run_builtin_script.h"

namespace runtime {

namespace {

bool g_script_runtime_initialized = false;

// Script-visible names.
constexpr char kTypeProperty[] = "type";
constexpr char kEndStartLoopMethod[] = "_endStartLoop";
constexpr char kResourcesPathProperty[] = "resourcesPath";
constexpr char kHelperExecPathProperty[] = "helperExecPath";
constexpr char kVersionsProperty[] = "versions";
constexpr char kEngineVersionKey[] = "engine";
constexpr char kLoadEvent[] = "run";
// Beside the executable: the resources shipped with it.
constexpr char kResourcesFolder[] = "resources";

constexpr char kEnvironmentCreationFailed[] = "Exception thrown creating the script environment";

// The embedder slot of a context that holds its environment's isolate data.
constexpr int kIsolateDataSlot = 3;

// The context's environment is gone with the isolate data; nothing may find either through the context.
struct EnvironmentDeleter {
  v8::Isolate* isolate;
  node::IsolateData* isolate_data;
  std::shared_ptr<v8::Global<v8::Context>> context;

  void operator()(node::Environment* environment) const {
    v8::HandleScope scope(isolate);
    if (!context->IsEmpty()) {
      context->Get(isolate)->SetAlignedPointerInEmbedderData(kIsolateDataSlot, nullptr);
    }
    context->Reset();
    node::FreeEnvironment(environment);
    node::FreeIsolateData(isolate_data);
  }
};

v8::Local<v8::String> ToScriptString(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

bool DefineReadOnly(v8::Local<v8::Context> context, v8::Local<v8::Object> object, std::string_view name,
                    v8::Local<v8::Value> value) {
  v8::Isolate* isolate = context->GetIsolate();
  return object
      ->DefineOwnProperty(context, ToScriptString(isolate, name), value,
                          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontDelete))
      .FromMaybe(false);
}

// The `require` handed to the runtime's built-in scripts: ids of the runtime's own scripts run that script
// with (process, require); every other name goes to the script runtime's built-in require.
void RequireBuiltin(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> process = data->Get(context, 0).ToLocalChecked();
  v8::Local<v8::Value> native_require = data->Get(context, 1).ToLocalChecked();
  v8::Local<v8::Value> require = data->Get(context, 2).ToLocalChecked();
  if (info.Length() < 1 || !info[0]->IsString()) {
    isolate->ThrowException(v8::Exception::TypeError(ToScriptString(isolate, "require() needs a module name")));
    return;
  }
  v8::String::Utf8Value id(isolate, info[0]);
  std::string_view name(*id, id.length());
  if (!name.starts_with(kBuiltinScriptIdPrefix)) {
    v8::Local<v8::Value> argument = info[0];
    v8::Local<v8::Value> result;
    if (native_require.As<v8::Function>()->Call(context, v8::Undefined(isolate), 1, &argument).ToLocal(&result)) {
      info.GetReturnValue().Set(result);
    }
    return;
  }
  if (!FindBuiltinScript(name)) {
    std::string message = "No built-in script " + std::string(name);
    isolate->ThrowException(v8::Exception::Error(ToScriptString(isolate, message)));
    return;
  }
  v8::Local<v8::Value> result;
  if (RunBuiltinScript(context, name,
                       {ToScriptString(isolate, kProcessParameter), ToScriptString(isolate, kRequireParameter)},
                       {process, require})
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

// require.source(id): the text of the built-in script `id`, for environments that cannot call back into this
// one (a worker thread starts its own environment and runs the archive support from these texts).
void BuiltinScriptSource(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsString()) {
    isolate->ThrowException(v8::Exception::TypeError(ToScriptString(isolate, "require.source() needs a script id")));
    return;
  }
  v8::String::Utf8Value id(isolate, info[0]);
  const BuiltinScript* script = FindBuiltinScript(std::string_view(*id, id.length()));
  if (!script) {
    std::string message = "No built-in script " + std::string(*id, id.length());
    isolate->ThrowException(v8::Exception::Error(ToScriptString(isolate, message)));
    return;
  }
  info.GetReturnValue().Set(ToScriptString(isolate, script->source));
}

v8::Local<v8::Function> CreateRequire(v8::Local<v8::Context> context, v8::Local<v8::Object> process,
                                      v8::Local<v8::Function> native_require) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> data_values[] = {process, native_require};
  v8::Local<v8::Array> data = v8::Array::New(isolate, data_values, std::size(data_values));
  v8::Local<v8::Function> require;
  CHECK(v8::Function::New(context, &RequireBuiltin, data).ToLocal(&require));
  // Scripts that the runtime's scripts load get the same require.
  CHECK(data->Set(context, 2, require).FromMaybe(false));
  require->SetName(ToScriptString(isolate, kRequireParameter));
  v8::Local<v8::Function> source;
  CHECK(v8::Function::New(context, &BuiltinScriptSource).ToLocal(&source));
  CHECK(require->Set(context, ToScriptString(isolate, "source"), source).FromMaybe(false));
  return require;
}

}  // namespace

// static
ScriptRuntimeIntegration::Fuses ScriptRuntimeIntegration::BuildFuses() {
  return Fuses{
      .script_runtime_option_variables = fuses::kScriptRuntimeOptionVariables,
      .extra_script_runtime_switches = fuses::kExtraScriptRuntimeSwitches,
      .archive_only_application = fuses::kArchiveOnlyApplication,
  };
}

ScriptRuntimeIntegration::ScriptRuntimeIntegration(Kind kind) : kind_(kind), traits_(KindTraits(kind)) {
  if (traits_.has_private_loop) {
    CHECK_EQ(uv_loop_init(&private_loop_), 0);
    loop_ = &private_loop_;
  } else {
    loop_ = uv_default_loop();
  }
  event_loop_embedding_ = std::make_unique<EventLoopEmbedding>(loop_);
}

ScriptRuntimeIntegration::~ScriptRuntimeIntegration() {
  event_loop_embedding_.reset();
  if (!traits_.has_private_loop) return;
  uv_stop(&private_loop_);
  uv_walk(
      &private_loop_,
      [](uv_handle_t* handle, void*) {
        if (!uv_is_closing(handle)) uv_close(handle, nullptr);
      },
      nullptr);
  while (uv_run(&private_loop_, UV_RUN_DEFAULT) != 0) {
  }
  CHECK_EQ(uv_loop_close(&private_loop_), 0);
}

void ScriptRuntimeIntegration::Initialize(v8::Local<v8::Context> context) {
  RegisterBuiltinModules();

  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  SanitizeRuntimeOptionVariables(environment.get(), fuses_.script_runtime_option_variables, IsPackagedApplication());

  // The runtime leaves signals alone here (see ProcessInitializationFlagsFor); a write to a closed pipe or
  // socket must come back as an error, as the runtime's streams expect, not end the process.
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> arguments = BuildRuntimeArguments();
  uint64_t flags = ProcessInitializationFlagsFor(kind_, fuses_.script_runtime_option_variables);
  std::unique_ptr<node::InitializationResult> result =
      node::InitializeOncePerProcess(arguments, static_cast<node::ProcessInitializationFlags::Flags>(flags));
  for (const std::string& error : result->errors()) {
    std::fprintf(stderr, "%s: %s\n", arguments[0].c_str(), error.c_str());
  }
  if (result->early_return()) {
    std::fflush(stderr);
    _exit(result->exit_code());
  }
  // The error-mode clean-up of the main process (and, with kDefaultErrorModeVariable, of others) concerns
  // Windows' crash dialogs; Linux has no such mode.

  // Native events carry event objects before any script has asked for the class.
  GetEventObjectConstructor(context);
  g_script_runtime_initialized = true;
}

std::vector<std::string> ScriptRuntimeIntegration::BuildRuntimeArguments() const {
  std::vector<std::string> argv;
  if (base::CommandLine::InitializedForCurrentProcess()) argv = base::CommandLine::ForCurrentProcess()->argv();
  return runtime::BuildRuntimeArguments(kind_, argv, fuses_.extra_script_runtime_switches);
}

std::shared_ptr<node::Environment> ScriptRuntimeIntegration::CreateEnvironment(v8::Local<v8::Context> context,
                                                                               node::MultiIsolatePlatform* platform,
                                                                               base::RepeatingClosure end_start_loop) {
  std::vector<std::string> args;
  for (const std::u16string& argument : ProcessArguments::Get()) {
    std::string utf8;
    base::UTF16ToUTF8(argument.data(), argument.size(), &utf8);
    args.push_back(std::move(utf8));
  }
  return CreateEnvironmentWithArgs(context, platform, std::move(args), {}, std::move(end_start_loop));
}

std::shared_ptr<node::Environment> ScriptRuntimeIntegration::CreateEnvironmentWithArgs(
    v8::Local<v8::Context> context, node::MultiIsolatePlatform* platform, std::vector<std::string> args,
    std::vector<std::string> exec_args, base::RepeatingClosure end_start_loop) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  std::string_view type_name = traits_.type_name;

  if (traits_.prepare_global) traits_.prepare_global(context, fuses_);

  // The init script's id goes right after the program; the bootstrap takes it out again.
  if (args.empty()) {
    base::FilePath program;
    base::PathService::Get(base::FILE_EXE, &program);
    args.push_back(program.value());
  }
  args.insert(args.begin() + 1, InitScriptId(type_name));

  node::IsolateData* isolate_data = node::CreateIsolateData(isolate, loop_, platform);
  CHECK(isolate_data);
  context->SetAlignedPointerInEmbedderData(kIsolateDataSlot, isolate_data);

  uint64_t flags = EnvironmentFlagsFor(kind_, fuses_.extra_script_runtime_switches) | environment_flags_for_testing_;
  node::Environment* environment;
  {
    v8::TryCatch try_catch(isolate);
    environment = node::CreateEnvironment(isolate_data, context, args, exec_args,
                                          static_cast<node::EnvironmentFlags::Flags>(flags));
    if (try_catch.HasCaught()) {
      std::string_view error_text;
      v8::Local<v8::Message> message = try_catch.Message();
      std::optional<v8::String::Utf8Value> message_text;
      if (!message.IsEmpty()) {
        message_text.emplace(isolate, message->Get());
        if (**message_text) error_text = std::string_view(**message_text, message_text->length());
      }
      if (error_text.empty()) {
        LOG(ERROR) << kEnvironmentCreationFailed << ": " << type_name;
      } else {
        LOG(ERROR) << kEnvironmentCreationFailed << ": " << type_name << " , with error: " << error_text;
      }
    }
  }
  if (!environment) {
    // Everything after this point needs the environment: the process cannot start without it.
    LOG(ERROR) << kEnvironmentCreationFailed << ": " << type_name << " gave no environment";
    std::fflush(stderr);
    _exit(1);
  }

  node::IsolateSettings settings;
  // Every isolate that environments are made on has detailed source positions from its creation (the runtime's
  // script environment, the renderer's isolate): asked for again here, the engine would walk the whole heap.
  settings.flags = traits_.isolate.flags & ~uint64_t{node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING};
  settings.policy =
      traits_.isolate.keeps_microtask_policy ? isolate->GetMicrotasksPolicy() : v8::MicrotasksPolicy::kExplicit;
  if (traits_.isolate.listens_for_error_messages) {
    isolate->AddMessageListenerWithErrorLevel(&OnScriptErrorMessage, v8::Isolate::kMessageError);
  }
  if (traits_.isolate.never_aborts_on_uncaught_exception) {
    settings.should_abort_on_uncaught_exception_callback = [](v8::Isolate*) { return false; };
  }
  settings.fatal_error_callback = &OnFatalScriptError;
  settings.allow_wasm_code_generation_callback = &CheckCodeGeneration;
  settings.modify_code_generation_from_strings_callback = &CheckStringCodeGeneration;
  node::SetIsolateUpForNode(isolate, settings);
  // Installed directly as well: the runtime takes the strings hook from the settings only under a settings
  // flag of its own, and these hooks decide for every kind.
  isolate->SetAllowWasmCodeGenerationCallback(&CheckCodeGeneration);
  isolate->SetModifyCodeGenerationFromStringsCallback(&CheckStringCodeGeneration);
  isolate->SetHostImportModuleDynamicallyCallback(&DispatchModuleImport);
  isolate->SetHostInitializeImportMetaObjectCallback(&DispatchModuleMetaSetup);

  v8::Local<v8::Object> process = GetProcessObject(context);
  CHECK(DefineReadOnly(context, process, kTypeProperty, ToScriptString(isolate, type_name)));

  if (traits_.has_end_start_loop_method) {
    if (!end_start_loop) {
      end_start_loop = base::BindRepeating(
          [](ScriptRuntimeIntegration* self) {
            self->stop_requested_ = true;
            // Called from a callback of the start-up spin, the turn then returns without first waiting for the
            // loop's next event, which may be a timer far ahead. Elsewhere it only shortens one loop turn.
            uv_stop(self->loop_);
          },
          base::Unretained(this));
    }
    binding::Dictionary process_dictionary(isolate, process);
    CHECK(process_dictionary.SetMethod(kEndStartLoopMethod, std::move(end_start_loop)));
  }

  auto persistent_context = std::make_shared<v8::Global<v8::Context>>(isolate, context);
  created_environment_ = environment;
  created_environment_context_ = persistent_context;
  return std::shared_ptr<node::Environment>(environment, EnvironmentDeleter{isolate, isolate_data, persistent_context});
}

void ScriptRuntimeIntegration::SetEnvironment(node::Environment* environment) {
  CHECK(!environment || environment == created_environment_) << "not the environment this integration created";
  event_loop_embedding_->SetEnvironment(environment, environment ? created_environment_context_ : nullptr);
}

void ScriptRuntimeIntegration::RunStartupLoop() {
  if (!traits_.runs_startup_loop) return;
  event_loop_embedding_->RunStartupLoop(base::BindRepeating(
      // A shut-down application ends the start-up spin as the stop flag does.
      [](const ScriptRuntimeIntegration* self) { return self->stop_requested_ || HasApplicationShutDown(); },
      base::Unretained(this)));
}

bool ScriptRuntimeIntegration::LoadEnvironment(node::Environment* environment) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> process_object;
  bool main_entry_started = false;
  const bool loaded = !node::LoadEnvironment(environment, [&](const node::StartExecutionCallbackInfo& info) {
                         process_object = info.process_object;
                         return StartScriptRuntimeExecution(info, &main_entry_started);
                       }).IsEmpty();
  const bool started = loaded || main_entry_started;
  if (process_object.IsEmpty()) return false;
  v8::Context::Scope context_scope(process_object->GetCreationContextChecked());
  binding::EmitEvent(isolate, process_object, kLoadEvent);
  return started;
}

v8::Local<v8::Object> GetProcessObject(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> process;
  CHECK(context->Global()->Get(context, ToScriptString(context->GetIsolate(), kProcessParameter)).ToLocal(&process) &&
        process->IsObject())
      << "the environment has no process object";
  return process.As<v8::Object>();
}

v8::MaybeLocal<v8::Value> StartScriptRuntimeExecution(const node::StartExecutionCallbackInfo& info,
                                                      bool* main_entry_started) {
  v8::Local<v8::Object> process = info.process_object;
  v8::Local<v8::Context> context = process->GetCreationContextChecked();
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);

  base::FilePath executable;
  base::FilePath helper_executable;
  base::PathService::Get(base::FILE_EXE, &executable);
  base::PathService::Get(base::FILE_CHILD_PROCESS_EXE, &helper_executable);
  CHECK(DefineReadOnly(context, process, kResourcesPathProperty,
                       ToScriptString(isolate, executable.DirName().Append(kResourcesFolder).value())));
  CHECK(DefineReadOnly(context, process, kHelperExecPathProperty, ToScriptString(isolate, helper_executable.value())));

  v8::Local<v8::Value> versions;
  v8::Local<v8::String> versions_name = ToScriptString(isolate, kVersionsProperty);
  if (process->HasOwnProperty(context, versions_name).FromMaybe(false) &&
      process->Get(context, versions_name).ToLocal(&versions) && versions->IsObject()) {
    v8::Local<v8::Object> versions_object = versions.As<v8::Object>();
    DefineReadOnly(context, versions_object, kRuntimeProductName,
                   ToScriptString(isolate, std::string("v") + product::kVersion));
    DefineReadOnly(context, versions_object, kEngineVersionKey, ToScriptString(isolate, content::kEngineVersionText));
  }

  v8::Local<v8::Value> result;
  if (!RunBuiltinScript(context, kBootstrapScriptId,
                        {ToScriptString(isolate, kProcessParameter), ToScriptString(isolate, kRequireParameter)},
                        {process, CreateRequire(context, process, info.native_require)})
           .ToLocal(&result)) {
    return {};
  }
  if (!result->IsFunction()) return scope.Escape(result);
  // The environment's main entry, outside any try-catch: its exceptions are the script runtime's uncaught
  // exceptions, handled (listeners, report, exit code) the way the script runtime handles them.
  v8::Local<v8::Value> main_result;
  if (main_entry_started) *main_entry_started = true;
  if (!result.As<v8::Function>()->Call(context, v8::Undefined(isolate), 0, nullptr).ToLocal(&main_result)) return {};
  return scope.Escape(main_result);
}

bool IsScriptRuntimeInitialized() { return g_script_runtime_initialized; }

}  // namespace runtime
