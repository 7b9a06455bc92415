#pragma once

// The main process's handle on one child process that is not a renderer: a utility process, the GPU process
// and the other child types. It launches the child executable with "--type=<type>" completed by the browser
// client, as renderers are, and tells the process-wide BrowserChildProcessObserver list about the child's
// launch and end. The owner decides when the host goes; a host that goes while its child runs ends the child,
// and observers hear that it disconnected.
//
//   auto host = std::make_unique<content::BrowserChildProcessHost>(content::PROCESS_TYPE_UTILITY,
//                                                                  "network.mojom.NetworkService",
//                                                                  u"Network Service");
//   host->Launch();
//
// The host is used on the thread that made it, which needs a current default task runner; the UI thread must
// be set up (observers are told there) and the content client must have a browser client.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/child_process_channel.h"
#include "engine/content/browser/child_process_data.h"
#include "engine/content/browser/child_process_launcher.h"

namespace content {

class BrowserChildProcessHost : private ChildProcessLauncher::Client {
 public:
  // `process_type`: a ProcessType code of a child other than the renderer. The host takes a fresh child
  // process id.
  BrowserChildProcessHost(int process_type, std::string metrics_name, std::u16string name);
  BrowserChildProcessHost(const BrowserChildProcessHost&) = delete;
  BrowserChildProcessHost& operator=(const BrowserChildProcessHost&) = delete;
  ~BrowserChildProcessHost() override;

  // Once per host. A failed launch is logged and told to nobody: the child never connected.
  void Launch(ChildLaunchOptions options = ChildLaunchOptions());
  // Ends the child by force, reported as killed with `exit_code`; false when it is not running.
  bool Terminate(int32_t exit_code);
  // The channel to the child; null before Launch and when the launch failed.
  ChildProcessChannel* channel() { return channel_.get(); }
  // Null before Launch; its Take*Pipe give this process's ends of the child's streams launched as pipes.
  ChildProcessLauncher* launcher() { return launcher_.get(); }

  // The process handle is valid from the launch notice on.
  const ChildProcessData& GetData() const { return data_; }
  // Launched and not yet ended.
  bool IsConnected() const { return connected_; }

  // For the host's owner, after the observers: the launch, and the child's end (not told when the host goes
  // first). The end is told once the child's channel has been read to its end, so that every message the
  // child sent before it ended is handled before its end. May destroy the host.
  void set_launch_callback(base::OnceClosure callback) { launch_callback_ = std::move(callback); }
  void set_exit_callback(base::OnceCallback<void(const ChildProcessTerminationInfo&)> callback) {
    exit_callback_ = std::move(callback);
  }

 private:
  // ChildProcessLauncher::Client:
  void OnChildLaunched() override;
  void OnChildExited(const ChildProcessTerminationInfo& info) override;

  void ReportExit(const ChildProcessTerminationInfo& info);

  ChildProcessData data_;
  bool connected_ = false;
  std::unique_ptr<ChildProcessLauncher> launcher_;
  std::unique_ptr<ChildProcessChannel> channel_;
  base::OnceClosure launch_callback_;
  base::OnceCallback<void(const ChildProcessTerminationInfo&)> exit_callback_;
  // An end the reaper reported while the channel was still being read.
  std::optional<ChildProcessTerminationInfo> pending_exit_;
  base::WeakPtrFactory<BrowserChildProcessHost> weak_factory_{this};
};

}  // namespace content
