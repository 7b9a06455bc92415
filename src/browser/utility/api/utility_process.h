#pragma once

// The main process's script object for one utility child that runs an application module: the child is a
// service process of this executable (content::ServiceProcessLauncher) serving utility_ipc::ScriptService,
// which gets the module, its arguments and the child's end of a port pair in one Initialize. The object
// carries messages both ways over that pair and reports the child's start and end as events, emitted without
// an event object:
//
//   const child = start({ modulePath, args: ['a', 'b'], options: { stdio: ['ignore', 'pipe', 'inherit'] } });
//   child.on('stdout', (fd) => ...);   // the read end of the child's piped standard output, before 'spawn'
//   child.on('spawn', () => child.postMessage({ hello: 1 }, [port]));
//   child.on('message', (value) => ...);
//   child.on('exit', (code) => ...);   // exactly once
//
// The child's end is reported once, with one value: the code of the child's own exit notice (its script ran
// to an exit), else the code the engine reports for the ended process (137 after kill()), else 0 when the main
// process shuts the child down, else -1 when no child could be started. The object holds its own script object
// until then. Descriptors handed to script in events belong to the script; one that no listener took is
// closed when the object goes.
//
// The child loads and resolves through the main process's system network context: its host resolver goes with
// Initialize, and so does a URL-loader factory pipe, whose factory is made (trusted, for the child's process id)
// only once the launch is reported; the child's loads wait in the pipe until then. With the authentication
// option the factory's requests are observed by a browser::ScriptRequestNetworkObserver of this object, which
// learns the child's process id at the launch and goes with the object.
//
// Main thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/files/scoped_fd.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/process.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/content/browser/service_process_launcher.h"
#include "engine/gin/arguments.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/network_context.h"
#include "engine/net/url_loader_factory.h"
#include "src/binding/call_arguments.h"
#include "src/browser/net/script_request_network_observer.h"
#include "src/common/utility_ipc/script_service.h"

namespace browser {
class BrowserProcessObject;
}

namespace api {

// Script-visible names of the utility-process module.
inline constexpr char kUtilityProcessTypeName[] = "UtilityProcessWrapper";
inline constexpr char kUtilityProcessCreateFunction[] = "start";
inline constexpr char kModulePathKey[] = "modulePath";
inline constexpr char kArgumentsKey[] = "args";
inline constexpr char kOptionsKey[] = "options";
inline constexpr char kEnvironmentKey[] = "env";
inline constexpr char kScriptRuntimeArgumentsKey[] = "execArgv";
inline constexpr char kServiceNameKey[] = "serviceName";
inline constexpr char kWorkingDirectoryKey[] = "cwd";
inline constexpr char kAuthRequestsKey[] = "handleAuthRequestsThroughMainProcess";
inline constexpr char kStdioKey[] = "stdio";
inline constexpr char kStdoutEvent[] = "stdout";
inline constexpr char kStderrEvent[] = "stderr";
inline constexpr char kSpawnEvent[] = "spawn";
inline constexpr char kUtilityMessageEvent[] = "message";
inline constexpr char kExitEvent[] = "exit";

inline constexpr char kOptionsError[] = "Options must be an object.";
inline constexpr char kArgumentsError[] = "Invalid value for args";
inline constexpr char kEnvironmentError[] = "Invalid value for env";
inline constexpr char kScriptRuntimeArgumentsError[] = "Invalid value for execArgv";
inline constexpr char kLaunchFailedLog[] = "The utility process could not be started";
inline constexpr char16_t kDefaultDisplayName[] = u"Kestrane Script Host";

// The exit code of a kill (128 + SIGKILL), so that it never reads as a clean exit, and of a launch that failed.
inline constexpr int32_t kKilledExitCode = 137;
inline constexpr int32_t kLaunchFailedExitCode = -1;

class UtilityProcess : public gin::Wrappable<UtilityProcess>,
                       private ipc::Connector::MessageReceiver,
                       private content::ServiceProcessObserver {
 public:
  enum class StdioMode { kPipe = 0, kInherit = 1, kIgnore = 2 };

  static gin::WrapperInfo kWrapperInfo;

  // The module's create function: the wrapper of a new object whose child is being launched, or undefined
  // after throwing one of the option errors.
  static v8::Local<v8::Value> Create(binding::CallArguments* args);
  // The object whose child has `pid`; null when none.
  static UtilityProcess* FromProcessId(base::ProcessId pid);

  UtilityProcess(const UtilityProcess&) = delete;
  UtilityProcess& operator=(const UtilityProcess&) = delete;
  // Run by the wrapper's owner link once the script object has been collected.
  ~UtilityProcess() override;

  // Closes the pipe to the child's service (the child ends with 0) and reports the end with `exit_code`.
  void Shutdown(int64_t exit_code);

  // Script members.
  void PostMessage(gin::Arguments* args);
  bool Kill();
  v8::Local<v8::Value> GetPid(v8::Isolate* isolate);

  // The observer of the child's requests; null unless the object was made with the authentication option.
  const browser::ScriptRequestNetworkObserver* network_observer() const { return network_observer_.get(); }

  // gin::WrappableBase:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kUtilityProcessTypeName; }

 private:
  struct LaunchSettings {
    utility_ipc::ScriptServiceParams params;
    std::u16string service_name;
    std::map<int, StdioMode> stdio;
    std::map<std::string, std::string> environment;
    base::FilePath working_directory;
  };

  UtilityProcess(v8::Isolate* isolate, base::WeakPtr<browser::BrowserProcessObject> root, LaunchSettings settings);

  void OnStreams(base::ScopedFD stdout_pipe, base::ScopedFD stderr_pipe);
  void OnProcessLaunched(const base::Process& process);
  void OnLaunchFailed();
  void OnServiceDisconnected(uint32_t code, const std::string& description);
  void HandleExit(int64_t exit_code);
  void CloseConnectorPort();
  // Emits `name` with `values`; true when a listener took it.
  template <typename... Values>
  bool Emit(const char* name, const Values&... values);

  // ipc::Connector::MessageReceiver:
  bool Accept(ipc::TransferableMessage& message) override;
  // content::ServiceProcessObserver:
  void OnServiceProcessEnded(const std::string& interface_name, base::ProcessId pid, int32_t exit_code) override;

  v8::Isolate* const isolate_;
  const base::WeakPtr<browser::BrowserProcessObject> root_;
  v8::Global<v8::Object> self_;
  base::ProcessId pid_ = base::kNullProcessId;
  base::ScopedFD stdout_fd_;
  base::ScopedFD stderr_fd_;
  bool stdout_piped_ = false;
  bool stderr_piped_ = false;
  bool port_closed_ = false;
  bool exited_ = false;
  std::unique_ptr<ipc::Connector> connector_;
  ipc::MessagePortDescriptor host_port_;
  ipc::Remote<utility_ipc::ScriptService> service_;
  // The far end of the child's factory pipe and the factory's parameters, until the launch names the child.
  ipc::PendingReceiver<net::UrlLoaderFactory> url_loader_factory_receiver_;
  net::UrlLoaderFactoryParams url_loader_factory_params_;
  std::unique_ptr<browser::ScriptRequestNetworkObserver> network_observer_;
  base::WeakPtrFactory<UtilityProcess> weak_factory_{this};
};

}  // namespace api
