#pragma once

// The main process's handle on one renderer process: a child process id that is unique for the life of the
// main process, the launched process, and the observers that hear when it is ready and when it ends. Hosts
// are found by their id while they live. The owner of a host decides when it goes; a host that goes while
// its process runs ends the process.
//
// UI thread only; the UI thread must be set up (BrowserThread) and the content client must have a browser
// client.

#include <memory>

#include "engine/base/observer_list.h"
#include "engine/base/process/process.h"
#include "engine/content/browser/child_process_channel.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/content/browser/render_process_host_observer.h"
#include "engine/content/common/child_process_id.h"

namespace content {

class RenderProcessHost : private ChildProcessLauncher::Client {
 public:
  RenderProcessHost();
  RenderProcessHost(const RenderProcessHost&) = delete;
  RenderProcessHost& operator=(const RenderProcessHost&) = delete;
  ~RenderProcessHost() override;

  // The live host with this id, or null.
  static RenderProcessHost* FromID(int id);

  // Launches the renderer: the browser client hears OnProcessLaunching, then completes the command line
  // (AddChildProcessSwitches) once. Once per host; a failed launch is reported as an exit with
  // kLaunchFailed.
  void Init();

  int GetID() const { return id_; }
  // Set once Init has run; invalid when the launch failed.
  const base::Process& GetProcess() const;
  bool IsInitialized() const { return launcher_ != nullptr; }
  // Launched and not yet ended.
  bool IsReady() const { return ready_; }
  // The channel to the renderer; null before Init and when the launch failed.
  ChildProcessChannel* channel() { return channel_.get(); }

  void AddObserver(RenderProcessHostObserver* observer);
  void RemoveObserver(RenderProcessHostObserver* observer);

 private:
  // ChildProcessLauncher::Client:
  void OnChildLaunched() override;
  void OnChildExited(const ChildProcessTerminationInfo& info) override;

  const int id_;
  bool ready_ = false;
  std::unique_ptr<ChildProcessLauncher> launcher_;
  std::unique_ptr<ChildProcessChannel> channel_;
  base::ObserverList<RenderProcessHostObserver> observers_;
};

}  // namespace content
