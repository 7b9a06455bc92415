#pragma once

// The utility child's side of utility_ipc::ScriptService: on Initialize it hands the parent port its
// descriptor and the network state the main process's URL-loader factory and host resolver, starts the script runtime
// in this process (an environment of type "utility" whose argv is [program, arguments...] and whose execArgv is the
// script-runtime arguments) and has the utility init script run the application module as the main module. The child's
// engine keeps the service until it is done:
//
//   - the script asks its runtime to exit: the environment stops (its isolate is not terminated) and the
//     service pipe closes with the exit code and utility_ipc::kScriptExitText; the process ends with the code;
//   - the main process closes the service pipe first: the environment is stopped when the service goes, no
//     exit text is sent, and the process ends with 0.
//
// A second Initialize is ignored. Main thread only.

#include <node.h>

#include <memory>

#include "engine/content/child/child_process_main.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "src/common/utility_ipc/script_service.h"

namespace runtime {
class ProcessBindings;
class ScriptEnvironment;
class ScriptRuntimeIntegration;
}  // namespace runtime

namespace utility {

class ParentPort;
class UtilityNetworkState;

// The private key of the process object under which the init script finds the module to run.
inline constexpr char kScriptPathPrivateKey[] = "utilityScriptFilePath";

class UtilityScriptService : public utility_ipc::ScriptService, public content::ChildServiceInstance {
 public:
  // `receiver` may be empty: the service then never runs a script. `parent_port` and `network_state` must
  // outlive the service.
  UtilityScriptService(ipc::PendingReceiver<utility_ipc::ScriptService> receiver, ParentPort* parent_port,
                       UtilityNetworkState* network_state);
  UtilityScriptService(const UtilityScriptService&) = delete;
  UtilityScriptService& operator=(const UtilityScriptService&) = delete;
  ~UtilityScriptService() override;

  // utility_ipc::ScriptService:
  void Initialize(utility_ipc::ScriptServiceParams params) override;

 private:
  void OnProcessExit(node::Environment* environment, int exit_code);
  void OnServicePipeClosed();
  // Stops the environment without terminating its isolate.
  void StopEnvironment();

  ipc::Receiver<utility_ipc::ScriptService> receiver_{this};
  ParentPort* const parent_port_;
  UtilityNetworkState* const network_state_;
  bool stopped_ = false;
  std::unique_ptr<runtime::ScriptRuntimeIntegration> integration_;
  std::unique_ptr<runtime::ProcessBindings> process_bindings_;
  std::unique_ptr<runtime::ScriptEnvironment> script_environment_;
  std::shared_ptr<node::Environment> environment_;
};

}  // namespace utility
