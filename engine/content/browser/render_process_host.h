#pragma once

// The main process's handle on one renderer process: a child process id that is unique for the life of the
// main process, the launched process, and the observers that hear when it is ready and when it ends. Hosts
// are found by their id while they live. The owner of a host decides when it goes; a host that goes while
// its process runs ends the process.
//
// UI thread only; the UI thread must be set up (BrowserThread) and the content client must have a browser
// client.

#include <map>
#include <memory>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/base/process/process.h"
#include "engine/content/browser/child_process_channel.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/content/browser/render_process_host_observer.h"
#include "engine/content/common/associated_interfaces.h"
#include "engine/content/common/child_process_id.h"
#include "engine/content/common/renderer_interfaces.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"

namespace content {

class BrowserContext;
class RendererHostDispatcher;

class RenderProcessHost : private ChildProcessLauncher::Client {
 public:
#if KESTRANE_WITH_TEST_CONTROLS
  // Test builds: stands in for the renderer child in tests: takes the renderer's control pipe. The host reports
  // itself ready from a task of its own and has no process; Shutdown reports the exit it asks for.
  using RendererStandIn =
      base::RepeatingCallback<void(RenderProcessHost* host, ipc::PendingReceiver<RendererControl> control)>;
  static void SetRendererStandInForTesting(RendererStandIn stand_in);
#endif

  // `context`, the browsing context of the pages the renderer serves, may be null; it outlives the host.
  explicit RenderProcessHost(BrowserContext* context = nullptr);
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
  BrowserContext* GetBrowserContext() const { return browser_context_; }
  // Set once Init has run; invalid when the launch failed.
  const base::Process& GetProcess() const;
  bool IsInitialized() const { return launcher_ != nullptr; }
  // Launched and not yet ended.
  bool IsReady() const { return ready_; }
  // The channel to the renderer; null before Init, when the launch failed and for a stand-in.
  ChildProcessChannel* channel() { return channel_.get(); }
  // The OS process id; 0 before the launch, for a stand-in and once the process ended.
  base::ProcessId GetPid() const;

  // The renderer's control pipe; calls made before the launch wait in it. Null before Init.
  RendererControl* renderer() { return renderer_control_.is_bound() ? renderer_control_.get() : nullptr; }
  // While paused, the renderer's notices wait in order (the main process loads a document it asked for).
  void PauseNotices();
  void ResumeNotices();
  // Frames of this process are numbered here, from 1.
  int GetNextRoutingID() { return next_routing_id_++; }

  // Whether the renderer serves the engine's privileged user-interface pages (privileged_ui_url.h), as the
  // page that started it decided.
  bool serves_privileged_ui() const { return serves_privileged_ui_; }
  void set_serves_privileged_ui(bool serves) { serves_privileged_ui_ = serves; }

  // Ends the renderer with `exit_code`; observers hear the exit as for any other end.
  void Shutdown(int exit_code);
  // The renderer broke the rules (a frame it does not have, a URL that does not parse): it is ended, and
  // the exit is reported as a kill.
  void ReceivedBadMessage(const std::string& reason);
  // True once the renderer ended (or could not start).
  bool HasExited() const { return exited_; }
  bool is_stand_in() const { return is_stand_in_; }
  // With a stand-in: the interfaces its frame `routing_id` serves to the main process (a test fills them).
  AssociatedInterfaceRegistry& GetStandInFrameInterfaces(int routing_id) { return stand_in_interfaces_[routing_id]; }

  void AddObserver(RenderProcessHostObserver* observer);
  void RemoveObserver(RenderProcessHostObserver* observer);

 private:
  // ChildProcessLauncher::Client:
  void OnChildLaunched() override;
  void OnChildExited(const ChildProcessTerminationInfo& info) override;

  void BindRendererPipes();
  void ReportStandInExit(int exit_code, base::TerminationStatus status);

  const int id_;
  BrowserContext* const browser_context_;
  bool ready_ = false;
  bool exited_ = false;
  int next_routing_id_ = 1;
  bool serves_privileged_ui_ = false;
  bool is_stand_in_ = false;
  ipc::Remote<RendererControl> renderer_control_;
  std::map<int, AssociatedInterfaceRegistry> stand_in_interfaces_;
  std::unique_ptr<RendererHostDispatcher> dispatcher_;
  std::unique_ptr<ChildProcessLauncher> launcher_;
  std::unique_ptr<ChildProcessChannel> channel_;
  base::ObserverList<RenderProcessHostObserver> observers_;
  base::WeakPtrFactory<RenderProcessHost> weak_factory_{this};
};

}  // namespace content
