#pragma once

// Utility processes that each run one service for the main process, by interface name.
//
//   content::ServiceProcessLauncher launcher;            // owned by the main process's root object
//   launcher.AddObserver(&observer);                     // OnServiceProcessEnded(name, pid, exit code)
//   ipc::Remote<Echo> echo;
//   content::ServiceLaunchOptions options;
//   options.display_name = "Echo Service";
//   options.launch_callback = base::BindOnce(&OnLaunched);   // with the process, on this thread
//   launcher.Launch(echo.BindNewPipeAndPassReceiver(), std::move(options), content::SandboxKind::kService);
//
// Calls on the remote wait in the pipe until the child has bound the service. The child is started with
// --service-name=<interface name> and --service-sandbox-type=<kind> (sandbox_kind.h); its end is told to every
// observer with the signed 32-bit exit code, once the child's channel has been read to its end (so whatever the
// child's pipes said before it ended is handled first). A launch that fails is told as an end with code -1:
// its launch callback is not run, its launch-failed callback is. Destroying the launcher asks every child to
// end and returns at once.
//
// Used on the UI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/observer_list.h"
#include "engine/base/process/process.h"
#include "engine/content/browser/browser_child_process_host.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/content/common/sandbox_kind.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pipe_endpoint.h"

namespace content {

struct ServiceLaunchOptions : ChildLaunchOptions {
  // Run first when the child has started: this process's read ends of the child's standard output and
  // standard error, each valid only when that stream was launched as a pipe.
  base::OnceCallback<void(base::ScopedFD stdout_pipe, base::ScopedFD stderr_pipe)> streams_callback;
  base::OnceCallback<void(const base::Process&)> launch_callback;
  // Run instead of the launch callback when no child could be started (after the observers heard of it).
  base::OnceClosure launch_failed_callback;
};

class ServiceProcessObserver : public base::CheckedObserver {
 public:
  virtual void OnServiceProcessEnded(const std::string& interface_name, base::ProcessId pid, int32_t exit_code) = 0;
};

class ServiceProcessLauncher {
 public:
  ServiceProcessLauncher();
  ServiceProcessLauncher(const ServiceProcessLauncher&) = delete;
  ServiceProcessLauncher& operator=(const ServiceProcessLauncher&) = delete;
  ~ServiceProcessLauncher();

  template <typename Interface>
  void Launch(ipc::PendingReceiver<Interface> receiver, ServiceLaunchOptions options, SandboxKind sandbox) {
    BrowserChildProcessHost* host = LaunchHost(Interface::kName, std::move(options), sandbox);
    if (host && host->channel()) ipc::BindInterface(host->channel()->connection(), 0, std::move(receiver));
  }

  void AddObserver(ServiceProcessObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(ServiceProcessObserver* observer) { observers_.RemoveObserver(observer); }

  // The live utility children with their service names, in launch order.
  void ForEachLiveService(
      const std::function<void(const std::string& name, const base::Process& process)>& visit) const;
  // Asks the live child `pid` to end with exit code 0 (its end is told as usual); false when no live child
  // has that pid.
  bool ShutDown(base::ProcessId pid);
  // Ends the live child `pid` by force through its pid descriptor; its end is told with `exit_code`. False
  // when no live child has that pid.
  bool Terminate(base::ProcessId pid, int32_t exit_code);
  // The pid the live child `pid` reported in its Hello; empty before the Hello and for unknown children.
  std::optional<base::ProcessId> GetHelloPid(base::ProcessId pid) const;

 private:
  BrowserChildProcessHost* FindLiveHost(base::ProcessId pid) const;
  BrowserChildProcessHost* LaunchHost(const std::string& interface_name, ServiceLaunchOptions options,
                                      SandboxKind sandbox);
  void OnLaunched(uint64_t id, base::OnceCallback<void(base::ScopedFD, base::ScopedFD)> streams_callback,
                  base::OnceCallback<void(const base::Process&)> callback);
  void OnEnded(uint64_t id, const ChildProcessTerminationInfo& info);

  uint64_t next_id_ = 1;
  std::map<uint64_t, std::unique_ptr<BrowserChildProcessHost>> hosts_;
  std::map<uint64_t, base::OnceClosure> launch_failed_callbacks_;
  base::ObserverList<ServiceProcessObserver> observers_;
  base::WeakPtrFactory<ServiceProcessLauncher> weak_factory_{this};
};

}  // namespace content
