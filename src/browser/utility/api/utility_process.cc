/*
 * Starts a child process for a script and is the object that stands for it there. Create reads the
 * options; the constructor launches the child, opens the message port and queues the Initialize
 * call. The launcher's callbacks then fill in the pid and emit the stream and spawn events, while
 * PostMessage and Accept carry messages over one connector. Launch failure, script exit, process
 * end and Shutdown all meet in HandleExit, which acts once. Until then self_ keeps the script
 * wrapper, and with it this object, alive.
 */
#include "src/browser/utility/api/utility_process.h"

#include <array>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/converter.h"
#include "engine/gin/handle.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/structured_clone.h"
#include "src/browser/browser_process_object.h"
#include "src/common/api/message_port.h"

namespace api {
namespace {

// Indexed by stream: 0 input, 1 output, 2 error. A stdio option replaces the whole list rather
// than merging with it.
constexpr std::array<const char*, 3> kDefaultStdio = {"ignore", "inherit", "inherit"};

// The environment option: every own enumerable key and its value must be strings.
bool ReadEnvironment(v8::Isolate* isolate, v8::Local<v8::Value> value, std::map<std::string, std::string>* out) {
  if (!value->IsObject()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  // Keys are asked for as strings because an index-like key, as in {1: 'a'}, would otherwise come
  // back as a number and fail the IsString check below.
  if (!object->GetOwnPropertyNames(context, v8::ONLY_ENUMERABLE, v8::KeyConversionMode::kConvertToString)
           .ToLocal(&keys)) {
    return false;
  }
  // Entries are copied as they are read, so a bad third entry returns false with two already in
  // `out`. Create throws in that case and drops its settings.
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> entry;
    if (!keys->Get(context, i).ToLocal(&key) || !key->IsString() || !object->Get(context, key).ToLocal(&entry) ||
        !entry->IsString()) {
      return false;
    }
    (*out)[gin::V8ToString(isolate, key)] = gin::V8ToString(isolate, entry);
  }
  return true;
}

UtilityProcess::StdioMode StdioModeFromText(const std::string& text) {
  if (text == "pipe") return UtilityProcess::StdioMode::kPipe;
  if (text == "ignore") return UtilityProcess::StdioMode::kIgnore;
  // Any other text, a misspelt one included, means inherit and raises no error.
  return UtilityProcess::StdioMode::kInherit;
}

content::ChildLaunchOptions::Stdio ToLaunchStdio(UtilityProcess::StdioMode mode, bool is_input) {
  switch (mode) {
    case UtilityProcess::StdioMode::kPipe:
      // No script writes to the child's input: its pipe would be closed at once, which reads as the null device.
      return is_input ? content::ChildLaunchOptions::Stdio::kIgnore : content::ChildLaunchOptions::Stdio::kPipe;
    case UtilityProcess::StdioMode::kIgnore:
      return content::ChildLaunchOptions::Stdio::kIgnore;
    case UtilityProcess::StdioMode::kInherit:
      return content::ChildLaunchOptions::Stdio::kInherit;
  }
  return content::ChildLaunchOptions::Stdio::kInherit;
}

// "--name=value" and "--name" as switches; anything else is no switch of the child's command line.
void AppendRuntimeSwitches(const std::vector<std::string>& arguments,
                           std::vector<std::pair<std::string, std::string>>* switches) {
  for (const std::string& argument : arguments) {
    // The size check drops a bare "--", which has no name to pass on.
    if (argument.size() <= 2 || argument.compare(0, 2, "--") != 0) continue;
    const size_t equals = argument.find('=');
    if (equals == std::string::npos) {
      switches->emplace_back(argument.substr(2), "");
    } else {
      // Split at the first equals sign, so "--a=b=c" gives the name "a" and the value "b=c". In
      // "--name=value" the sign is at 6: the name is the 4 characters from 2, the value starts at
      // 7.
      switches->emplace_back(argument.substr(2, equals - 2), argument.substr(equals + 1));
    }
  }
}

}  // namespace

gin::WrapperInfo UtilityProcess::kWrapperInfo;

// static
v8::Local<v8::Value> UtilityProcess::Create(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::ErrorRaiser errors(isolate);
  if (args->IsForProperty() || args->Length() < 1 || !args->Argument(0)->IsObject()) {
    errors.ThrowError(kOptionsError);
    return v8::Undefined(isolate);
  }
  binding::Dictionary dictionary(isolate, args->Argument(0).As<v8::Object>());
  LaunchSettings settings;
  base::FilePath module_path;
  if (dictionary.Get(kModulePathKey, &module_path)) settings.params.script_path = module_path.value();

  v8::Local<v8::Value> value;
  if (dictionary.Get(kArgumentsKey, &value) &&
      !binding::ConvertFromScript(isolate, value, &settings.params.arguments)) {
    errors.ThrowError(kArgumentsError);
    return v8::Undefined(isolate);
  }

  std::vector<std::string> stdio(kDefaultStdio.begin(), kDefaultStdio.end());
  binding::Dictionary options;
  if (dictionary.Get(kOptionsKey, &value) && value->IsObject()) {
    options = binding::Dictionary(isolate, value.As<v8::Object>());
    if (options.Get(kEnvironmentKey, &value) && !ReadEnvironment(isolate, value, &settings.environment)) {
      errors.ThrowError(kEnvironmentError);
      return v8::Undefined(isolate);
    }
    if (options.Get(kScriptRuntimeArgumentsKey, &value) &&
        !binding::ConvertFromScript(isolate, value, &settings.params.script_runtime_arguments)) {
      errors.ThrowError(kScriptRuntimeArgumentsError);
      return v8::Undefined(isolate);
    }
    // Unlike the environment and the argument lists above, these results aren't checked, so a
    // value that doesn't convert raises no error here.
    options.Get(kServiceNameKey, &settings.service_name);
    options.Get(kWorkingDirectoryKey, &settings.working_directory);
    options.Get(kAuthRequestsKey, &settings.params.auth_requests_through_main_process);
    std::vector<std::string> given_stdio;
    if (options.Get(kStdioKey, &given_stdio)) stdio = std::move(given_stdio);
    // Only the three standard streams are read; a shorter list leaves the missing ones inherited.
    for (size_t i = 0; i < stdio.size() && i < 3; ++i)
      settings.stdio[static_cast<int>(i)] = StdioModeFromText(stdio[i]);
  }

  browser::BrowserProcessObject* root = browser::BrowserProcessObject::Get();
  CHECK(root) << "utility processes need the main process's root object";
  // The constructor already launches the child. Until release() below, the unique_ptr owns the
  // object, so a failure to make the wrapper deletes it and the destructor takes it off the
  // launcher's observers.
  std::unique_ptr<UtilityProcess> process(new UtilityProcess(isolate, root->GetWeakPtr(), std::move(settings)));
  UtilityProcess* raw = process.get();
  v8::Local<v8::Object> wrapper;
  if (!raw->GetWrapper(isolate).ToLocal(&wrapper)) return v8::Undefined(isolate);
  process.release();  // the wrapper owns it now
  // Keeps the wrapper alive while the child runs, even when the script holds no reference to it;
  // otherwise garbage collection could delete this object and its later events would be lost.
  raw->self_.Reset(isolate, wrapper);
  return wrapper;
}

// static
UtilityProcess* UtilityProcess::FromProcessId(base::ProcessId pid) {
  // Finds a child only between its launch report and its exit, because OnProcessLaunched adds the
  // entry and HandleExit or the destructor removes it.
  browser::BrowserProcessObject* root = browser::BrowserProcessObject::Get();
  return root ? root->utility_processes()->Find(pid) : nullptr;
}

UtilityProcess::UtilityProcess(v8::Isolate* isolate, base::WeakPtr<browser::BrowserProcessObject> root,
                               LaunchSettings settings)
    : isolate_(isolate), root_(std::move(root)) {
  DCHECK_ON_MAIN_THREAD();
  content::ServiceProcessLauncher* launcher = root_->service_process_launcher();
  // Paired with RemoveObserver in the destructor. The launcher reports the end of other service
  // processes too, so OnServiceProcessEnded picks out its own by interface name and pid.
  launcher->AddObserver(this);

  content::ServiceLaunchOptions options;
  options.display_name =
      base::UTF16ToUTF8(settings.service_name.empty() ? std::u16string(kDefaultDisplayName) : settings.service_name);
  AppendRuntimeSwitches(settings.params.script_runtime_arguments, &options.extra_switches);
  options.current_directory = settings.working_directory;
  // A non-empty map is the child's whole environment; an empty one leaves it this process's.
  options.environment = std::move(settings.environment);
  // A stream with no entry in the map keeps the default of the launch options.
  for (const auto& [index, mode] : settings.stdio) {
    if (index == 0) options.stdin_mode = ToLaunchStdio(mode, /*is_input=*/true);
    if (index == 1) options.stdout_mode = ToLaunchStdio(mode, false);
    if (index == 2) options.stderr_mode = ToLaunchStdio(mode, false);
  }
  // Taken from the launch options rather than the requested modes, so these flags match what the
  // child really gets. OnProcessLaunched emits a stream's event only when its flag is set.
  stdout_piped_ = options.stdout_mode == content::ChildLaunchOptions::Stdio::kPipe;
  stderr_piped_ = options.stderr_mode == content::ChildLaunchOptions::Stdio::kPipe;
  // The three callbacks hold weak pointers because a launch may finish after this object is gone;
  // the call is then dropped.
  options.streams_callback = base::BindOnce(&UtilityProcess::OnStreams, weak_factory_.GetWeakPtr());
  options.launch_callback = base::BindOnce(&UtilityProcess::OnProcessLaunched, weak_factory_.GetWeakPtr());
  options.launch_failed_callback = base::BindOnce(&UtilityProcess::OnLaunchFailed, weak_factory_.GetWeakPtr());

  launcher->Launch(service_.BindNewPipeAndPassReceiver(), std::move(options), content::SandboxKind::kService);
  // Set only now because service_ has no pipe until the launch call above binds one.
  service_.set_disconnect_with_reason_handler(
      base::BindOnce(&UtilityProcess::OnServiceDisconnected, weak_factory_.GetWeakPtr()));

  // One end stays here and the other travels to the child with Initialize. The connector works on
  // the raw handle borrowed from host_port_, and CloseConnectorPort gives that handle back.
  auto [host_port, child_port] = ipc::MessagePortDescriptor::CreatePair();
  host_port_ = std::move(host_port);
  settings.params.parent_port = std::move(child_port);
  connector_ =
      std::make_unique<ipc::Connector>(host_port_.TakeHandleToEntangle(), utility_ipc::kParentPortConnectorName);
  connector_->set_incoming_receiver(this);
  connector_->set_connection_error_handler(
      base::BindOnce(&UtilityProcess::CloseConnectorPort, weak_factory_.GetWeakPtr()));

  // The process id is still 0 here; the launch report puts the child's in before the factory is made.
  url_loader_factory_params_ = {.process_id = pid_, .is_trusted = true, .opaque_response_blocking = false};
  if (settings.params.auth_requests_through_main_process) {
    network_observer_ = std::make_unique<browser::ScriptRequestNetworkObserver>();
    url_loader_factory_params_.request_observer = network_observer_->BindNewRemote();
  }
  // The child's end leaves with Initialize, but the receiving end waits here until
  // OnProcessLaunched knows the pid and has the factory made. Requests sent before that wait in
  // the pipe.
  url_loader_factory_receiver_ = settings.params.url_loader_factory.InitWithNewPipeAndPassReceiver();
  // Unlike the loader factory, the resolver isn't given a pid, so it can be created at once.
  root_->system_network_context()->CreateHostResolver(settings.params.host_resolver.InitWithNewPipeAndPassReceiver());

  // Queued in the pipe until the child has bound its service.
  service_->Initialize(std::move(settings.params));
}

UtilityProcess::~UtilityProcess() {
  DCHECK_ON_MAIN_THREAD();
  // A weak pointer: when the root object went first, there is no launcher or process list left to
  // sign off from.
  if (root_) {
    root_->service_process_launcher()->RemoveObserver(this);
    // The pid is still set only if the object goes before the child's exit was handled; HandleExit
    // has otherwise removed the entry and cleared it.
    if (pid_ != base::kNullProcessId) root_->utility_processes()->Remove(pid_, this);
  }
  // The descriptors no listener took (stdout_fd_, stderr_fd_) close with their members.
  weak_factory_.InvalidateWeakPtrs();
  // Weak pointers are already invalid here, so handlers bound to them, such as
  // OnServiceDisconnected, can't run on an object being destroyed while its pipes close.
  network_observer_.reset();
  service_.reset();
  connector_.reset();
  self_.Reset();
}

// Returns true only when the emission's result is exactly true; a missing wrapper, an empty result
// or any other value counts as false. OnProcessLaunched reads true as "a listener took the
// descriptor".
template <typename... Values>
bool UtilityProcess::Emit(const char* name, const Values&... values) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return false;
  v8::Local<v8::Value> result = binding::EmitEvent(isolate_, wrapper, name, values...);
  return !result.IsEmpty() && result->IsTrue();
}

// Only stores the pipes. OnProcessLaunched offers them to script, so this has to run before it: a
// descriptor that isn't valid by then gets no event.
void UtilityProcess::OnStreams(base::ScopedFD stdout_pipe, base::ScopedFD stderr_pipe) {
  stdout_fd_ = std::move(stdout_pipe);
  stderr_fd_ = std::move(stderr_pipe);
}

void UtilityProcess::OnProcessLaunched(const base::Process& process) {
  // Taken before any event, because listeners run script that may lead to this object's deletion;
  // the checks below then stop the remaining steps.
  base::WeakPtr<UtilityProcess> alive = weak_factory_.GetWeakPtr();
  pid_ = process.Pid();
  if (root_) {
    // Registered before the events, so FromProcessId already finds the child inside their
    // listeners.
    root_->utility_processes()->Add(pid_, this);
    url_loader_factory_params_.process_id = pid_;
    root_->system_network_context()->CreateUrlLoaderFactory(std::move(url_loader_factory_receiver_),
                                                            std::move(url_loader_factory_params_));
  }
  // A descriptor a listener took is the script's from then on.
  if (stdout_piped_ && stdout_fd_.is_valid() && Emit(kStdoutEvent, stdout_fd_.get())) (void)stdout_fd_.release();
  if (!alive) return;
  if (stderr_piped_ && stderr_fd_.is_valid() && Emit(kStderrEvent, stderr_fd_.get())) (void)stderr_fd_.release();
  if (!alive) return;
  if (network_observer_) network_observer_->set_process_id(pid_);
  Emit(kSpawnEvent);
}

void UtilityProcess::OnLaunchFailed() {
  // No launch was reported, so pid_ is still null and HandleExit has no list entry to remove.
  // Script hears exit without a spawn before it.
  LOG(ERROR) << kLaunchFailedLog;
  HandleExit(kLaunchFailedExitCode);
}

void UtilityProcess::PostMessage(gin::Arguments* args) {
  // After the child's exit or a disconnect, messages are dropped without an error.
  if (!service_.is_connected() || port_closed_ || !connector_) return;
  v8::Isolate* isolate = args->isolate();
  ipc::TransferableMessage message;
  // Without arguments a message is still sent, one that carries no serialized value.
  if (args->Length() > 0) {
    v8::Local<v8::Value> value;
    args->GetNext(&value);
    if (!binding::SerializeValue(isolate, value, &message)) return;
  }
  if (args->Length() > 1) {
    v8::Local<v8::Value> list = args->PeekNext();
    std::vector<v8::Local<v8::Value>> elements;
    // A second argument, once given, must be an array; an explicit undefined is refused with the
    // TypeError as well.
    if (!list->IsArray() || !gin::ConvertFromV8(isolate, list, &elements)) {
      isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(isolate, kTransferListTypeError)));
      return;
    }
    MessagePort::MessagePortList ports;
    // Every element is checked before the first port is disentangled, so a list with one wrong
    // element leaves all its ports usable.
    for (v8::Local<v8::Value> element : elements) {
      MessagePort* port = nullptr;
      if (!element->IsObject() || !gin::ConvertFromV8(isolate, element, &port)) {
        isolate->ThrowException(v8::Exception::TypeError(gin::StringToV8(isolate, kTransferListTypeError)));
        return;
      }
      ports.emplace_back(element.As<v8::Object>(), port);
    }
    bool threw = false;
    MessagePort::PortChannelList channels = MessagePort::DisentanglePorts(isolate, ports, &threw);
    if (threw) return;
    for (ipc::MessagePortChannel& channel : channels) message.ports.push_back(channel.ReleaseHandle());
  }
  connector_->Accept(std::move(message));
}

bool UtilityProcess::Accept(ipc::TransferableMessage& message) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Value> value = binding::DeserializeValue(isolate_, message);
  // The child never sends ports; any that came are closed with the message.
  message.ports.clear();
  Emit(kUtilityMessageEvent, value);
  return true;
}

void UtilityProcess::OnServiceDisconnected(uint32_t code, const std::string& description) {
  // Only this text marks a code chosen by the child's script; other disconnects are left to
  // OnServiceProcessEnded. The code arrives unsigned, so 4294967295 is reported as -1.
  if (description != utility_ipc::kScriptExitText) return;
  // The code as the child's script gave it (a signed 32-bit number), whichever report comes first.
  HandleExit(static_cast<int32_t>(code));
}

void UtilityProcess::OnServiceProcessEnded(const std::string& interface_name, base::ProcessId pid, int32_t exit_code) {
  // HandleExit clears pid_, so the process-end report that follows a script exit is dropped here
  // and the script's own code stands.
  if (interface_name != utility_ipc::ScriptService::kName || pid_ == base::kNullProcessId || pid != pid_) return;
  HandleExit(exit_code);
}

void UtilityProcess::HandleExit(int64_t exit_code) {
  // Several reports can arrive for one child; the first decides the code and the exit event is
  // emitted once.
  if (exited_) return;
  exited_ = true;
  if (pid_ != base::kNullProcessId && root_) root_->utility_processes()->Remove(pid_, this);
  // Cleared before the exit event, so its listeners read pid as undefined and get false from kill.
  pid_ = base::kNullProcessId;
  // Also ahead of the event: a postMessage from an exit listener is dropped instead of going to a
  // child that has ended.
  CloseConnectorPort();
  Emit(kExitEvent, exit_code);
  // The wrapper may be collected from now on; it deletes this object.
  self_.Reset();
}

void UtilityProcess::CloseConnectorPort() {
  // With no valid connector there is no handle to return, so closing only marks the port. This
  // also makes repeated calls harmless.
  if (port_closed_ || !connector_ || !connector_->is_valid()) {
    port_closed_ = true;
    connector_.reset();
    return;
  }
  // The descriptor lent its handle to the connector in the constructor and must have it back
  // before Reset, which then closes the port.
  host_port_.GiveDisentangledHandle(connector_->PassHandle());
  connector_.reset();
  host_port_.Reset();
  port_closed_ = true;
}

void UtilityProcess::Shutdown(int64_t exit_code) {
  // Dropped first, so that the disconnect handler can't report a different exit code. Shutdown
  // doesn't call Terminate; it records the given code and emits exit.
  service_.reset();
  HandleExit(exit_code);
}

bool UtilityProcess::Kill() {
  if (pid_ == base::kNullProcessId || exited_ || !root_) return false;
  // Only asks for the end. The exit event and the clearing of pid_ follow when the launcher
  // reports that the process ended.
  return root_->service_process_launcher()->Terminate(pid_, kKilledExitCode);
}

v8::Local<v8::Value> UtilityProcess::GetPid(v8::Isolate* isolate) {
  // Script sees undefined, not 0, both before the launch report and after the exit.
  if (pid_ == base::kNullProcessId) return v8::Undefined(isolate);
  return v8::Integer::New(isolate, pid_);
}

gin::ObjectTemplateBuilder UtilityProcess::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  // The template comes from the emitter helper, which Emit relies on to reach listeners; pid is a
  // getter, so each read gives the current state.
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName())
      .SetMethod("postMessage", &UtilityProcess::PostMessage)
      .SetMethod("kill", &UtilityProcess::Kill)
      .SetProperty("pid", &UtilityProcess::GetPid);
}

void InitializeUtilityProcessModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                    v8::Local<v8::Context> context, void* /*priv*/) {
  // Script gets only this function; the objects it returns come from Create.
  binding::ModuleExports(exports, context).SetMethod(kUtilityProcessCreateFunction, &UtilityProcess::Create);
}

}  // namespace api
