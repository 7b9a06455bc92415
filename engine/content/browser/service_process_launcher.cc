/*
 * Starts utility children and keeps their hosts in a map under an id that only grows. A launch
 * registers the host and its callbacks first and starts the child last; OnLaunched and OnEnded
 * later find the host again by that id. They are bound through a weak pointer and look the id up
 * anew, so a notification that comes after the launcher or the entry has gone does nothing. The
 * pid-based calls go through FindLiveHost and so reach connected children only.
 */
#include "engine/content/browser/service_process_launcher.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/common/process_types.h"

namespace content {

ServiceProcessLauncher::ServiceProcessLauncher() = default;

// Each host's end asks its child to end and returns at once.
ServiceProcessLauncher::~ServiceProcessLauncher() = default;

BrowserChildProcessHost* ServiceProcessLauncher::LaunchHost(const std::string& interface_name,
                                                            ServiceLaunchOptions options, SandboxKind sandbox) {
  // Ids start at 1 and are not reused within a launcher, unlike pids; as the map's keys they also
  // make its iteration order the launch order.
  const uint64_t id = next_id_++;
  auto host = std::make_unique<BrowserChildProcessHost>(PROCESS_TYPE_UTILITY, interface_name,
                                                        base::UTF8ToUTF16(options.display_name));
  BrowserChildProcessHost* raw = host.get();
  // Both callbacks and the map entries below are in place before Launch, so whatever it reports
  // finds them.
  raw->set_launch_callback(base::BindOnce(&ServiceProcessLauncher::OnLaunched, weak_factory_.GetWeakPtr(), id,
                                          std::move(options.streams_callback), std::move(options.launch_callback)));
  raw->set_exit_callback(base::BindOnce(&ServiceProcessLauncher::OnEnded, weak_factory_.GetWeakPtr(), id));
  hosts_.emplace(id, std::move(host));
  if (options.launch_failed_callback) launch_failed_callbacks_.emplace(id, std::move(options.launch_failed_callback));
  // Keeps only the ChildLaunchOptions part; the three service callbacks have been moved out above
  // and would be cut off here.
  ChildLaunchOptions launch = std::move(options);
  launch.extra_switches.emplace_back(kServiceNameSwitch, interface_name);
  launch.extra_switches.emplace_back(kServiceSandboxTypeSwitch, std::to_string(static_cast<int32_t>(sandbox)));
  raw->Launch(std::move(launch));
  // The map still owns the host: the pointer is good only until OnEnded hands the host to a task
  // that deletes it.
  return raw;
}

void ServiceProcessLauncher::OnLaunched(uint64_t id,
                                        base::OnceCallback<void(base::ScopedFD, base::ScopedFD)> streams_callback,
                                        base::OnceCallback<void(const base::Process&)> callback) {
  // The child has started, so its failure callback must go now; left in the map, it would run at
  // the child's ordinary end.
  launch_failed_callbacks_.erase(id);
  auto it = hosts_.find(id);
  if (it == hosts_.end()) return;
  if (streams_callback) {
    ChildProcessLauncher* launcher = it->second->launcher();
    std::move(streams_callback).Run(launcher->TakeStdoutPipe(), launcher->TakeStderrPipe());
    // The callback may have ended the child's host.
    it = hosts_.find(id);
    if (it == hosts_.end()) return;
  }
  if (callback) std::move(callback).Run(it->second->GetData().process);
}

void ServiceProcessLauncher::OnEnded(uint64_t id, const ChildProcessTerminationInfo& info) {
  auto it = hosts_.find(id);
  if (it == hosts_.end()) return;
  // Name and pid are copied out because the host leaves the map before the observers hear of them.
  const std::string name = it->second->GetData().metrics_name;
  const base::ProcessId pid = it->second->GetData().process.Pid();
  // Not destroyed inside its own notification.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce([](std::unique_ptr<BrowserChildProcessHost>) {}, std::move(it->second)));
  // Erased before anyone is told, so an observer that lists the live services no longer meets this
  // one, nor the null pointer the move left behind.
  hosts_.erase(it);
  base::OnceClosure launch_failed;
  // An entry is still here only when OnLaunched did not run for this id, which is what marks the
  // end as a failed launch.
  if (auto failed = launch_failed_callbacks_.find(id); failed != launch_failed_callbacks_.end()) {
    launch_failed = std::move(failed->second);
    launch_failed_callbacks_.erase(failed);
  }
  base::WeakPtr<ServiceProcessLauncher> alive = weak_factory_.GetWeakPtr();
  for (ServiceProcessObserver& observer : observers_) observer.OnServiceProcessEnded(name, pid, info.exit_code);
  // Runs last and from a local, as it may do anything to the launcher; it is dropped when the weak
  // pointer shows that the launcher has gone.
  if (alive && launch_failed) std::move(launch_failed).Run();
}

void ServiceProcessLauncher::ForEachLiveService(
    const std::function<void(const std::string& name, const base::Process& process)>& visit) const {
  // `visit` runs inside the iteration, so it must not do anything that erases the entry being
  // visited.
  for (const auto& [id, host] : hosts_) {
    if (host->IsConnected()) visit(host->GetData().metrics_name, host->GetData().process);
  }
}

BrowserChildProcessHost* ServiceProcessLauncher::FindLiveHost(base::ProcessId pid) const {
  for (const auto& [id, host] : hosts_) {
    // The connection is checked first, so the pid of a host without a live child is not compared.
    if (host->IsConnected() && host->GetData().process.Pid() == pid) return host.get();
  }
  return nullptr;
}

bool ServiceProcessLauncher::ShutDown(base::ProcessId pid) {
  BrowserChildProcessHost* host = FindLiveHost(pid);
  if (!host || !host->channel()) return false;
  // True means only that the request was sent; the host stays in the map until OnEnded.
  host->channel()->SendShutdown();
  return true;
}

bool ServiceProcessLauncher::Terminate(base::ProcessId pid, int32_t exit_code) {
  BrowserChildProcessHost* host = FindLiveHost(pid);
  return host && host->Terminate(exit_code);
}

std::optional<base::ProcessId> ServiceProcessLauncher::GetHelloPid(base::ProcessId pid) const {
  BrowserChildProcessHost* host = FindLiveHost(pid);
  if (!host || !host->channel()) return std::nullopt;
  return host->channel()->hello_pid();
}

}  // namespace content
