#include "engine/content/browser/render_process_host.h"

#include <map>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/render_frame_host_impl.h"
#include "engine/content/browser/renderer_host_dispatcher.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/process_types.h"
#include "engine/ipc/pipe_endpoint.h"

namespace content {

namespace {

std::map<int, RenderProcessHost*>& LiveHosts() {
  static base::NoDestructor<std::map<int, RenderProcessHost*>> hosts;
  return *hosts;
}

#if KESTRANE_WITH_TEST_CONTROLS
RenderProcessHost::RendererStandIn& StandIn() {
  static base::NoDestructor<RenderProcessHost::RendererStandIn> stand_in;
  return *stand_in;
}
#endif

}  // namespace

#if KESTRANE_WITH_TEST_CONTROLS
// Affects hosts whose Init runs afterwards; an empty callback brings the real launch back.
void RenderProcessHost::SetRendererStandInForTesting(RendererStandIn stand_in) { StandIn() = std::move(stand_in); }
#endif

RenderProcessHost::RenderProcessHost(BrowserContext* context)
    : id_(GenerateChildProcessId()),
      browser_context_(context),
      dispatcher_(std::make_unique<RendererHostDispatcher>(this)) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  LiveHosts().emplace(id_, this);
  ChildProcessSecurityPolicy::GetInstance()->Add(id_);
}

RenderProcessHost::~RenderProcessHost() {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  // Observers hear first, while the host is still whole and FromID still finds it.
  for (RenderProcessHostObserver& observer : observers_) observer.OnProcessHostDestroyed(this);
  // The channel holds a raw pointer to the launcher, so it has to go before the launcher does.
  renderer_control_.reset();
  dispatcher_.reset();
  channel_.reset();  // the renderer sees its channel close
  launcher_.reset();
  ChildProcessSecurityPolicy::GetInstance()->Remove(id_);
  LiveHosts().erase(id_);
}

RenderProcessHost* RenderProcessHost::FromID(int id) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  auto found = LiveHosts().find(id);
  return found == LiveHosts().end() ? nullptr : found->second;
}

void RenderProcessHost::Init() {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  // A failed launch uses the host up too: launcher_ stays set, so another try needs a new host.
  CHECK(!launcher_ && !is_stand_in_) << "a renderer host launches once";
#if KESTRANE_WITH_TEST_CONTROLS
  if (StandIn()) {
    is_stand_in_ = true;
    // BindNewPipeAndPassReceiver binds the host's end at once, so BindRendererPipes below finds
    // the pipe bound and just sends Init over it.
    StandIn().Run(this, renderer_control_.BindNewPipeAndPassReceiver());
    BindRendererPipes();
    // Posted so that observers added right after Init still hear that the host is ready; the weak
    // pointer covers a host that goes first.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&RenderProcessHost::OnChildLaunched, weak_factory_.GetWeakPtr()));
    return;
  }
#endif
  ContentClient* content_client = GetContentClient();
  CHECK(content_client && content_client->browser()) << "renderers are launched by the main process";

  content_client->browser()->OnProcessLaunching(this);
  launcher_ =
      ChildProcessLauncher::LaunchChild(kRendererProcess, id_, static_cast<ChildProcessLauncher::Client*>(this));
  base::ScopedFD socket = launcher_->TakeChannel();
  // Without a socket there is no channel, and channel() stays null; the control pipe is still
  // bound below so that callers of renderer() need no special case.
  if (socket.is_valid()) {
    channel_ = std::make_unique<ChildProcessChannel>(std::move(socket), launcher_.get());
    // The renderer's frames ask their frame hosts for interfaces by routing id; an unknown frame or name is
    // refused.
    channel_->connection().set_bind_handler(base::BindRepeating(
        [](int process_id, ipc::Connection* connection, uint32_t routing_id, const std::string& name,
           uint32_t endpoint) {
          // Frames are numbered from 1, and 0 is the address of the control interface below, so 0
          // never names a frame. The lookup uses this host's own id: routing id 3 from process 7
          // can find just frame {7, 3}, not a frame of another renderer.
          RenderFrameHostImpl* frame =
              routing_id == 0 ? nullptr : RenderFrameHostImpl::FromID(process_id, static_cast<int>(routing_id));
          return frame && frame->BindRequestedInterface(name, *connection, endpoint);
        },
        id_, &channel_->connection()));
    ipc::BindInterface(channel_->connection(), 0, renderer_control_.BindNewPipeAndPassReceiver());
  }
  BindRendererPipes();
}

// Leaves renderer() non-null after Init, whether the launch worked or not, and hands the renderer
// the pipe on which its notices reach the dispatcher.
void RenderProcessHost::BindRendererPipes() {
  if (!renderer_control_.is_bound())
    renderer_control_.BindNewPipeAndPassReceiver();  // a failed launch: calls go nowhere
  renderer_control_->Init(dispatcher_->BindNewPipeAndPassRemote(), "{}");
}

base::ProcessId RenderProcessHost::GetPid() const {
  // The launcher outlives the child, so exited_ is checked as well; otherwise the id of an ended
  // process would still be given out.
  if (!launcher_ || exited_ || !launcher_->GetProcess().IsValid()) return 0;
  return launcher_->GetProcess().Pid();
}

void RenderProcessHost::PauseNotices() { dispatcher_->Pause(); }
void RenderProcessHost::ResumeNotices() { dispatcher_->Resume(); }

void RenderProcessHost::Shutdown(int exit_code) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  if (exited_) return;
  if (is_stand_in_) {
    ReportStandInExit(exit_code, base::TERMINATION_STATUS_PROCESS_WAS_KILLED);
    return;
  }
  // exited_ is left alone here: for a real child it changes in OnChildExited. Before Init there is
  // no launcher and the call does nothing.
  if (launcher_) launcher_->Terminate(exit_code);
}

void RenderProcessHost::ReceivedBadMessage(const std::string& reason) {
  LOG(ERROR) << "Ending renderer " << id_ << ": " << reason;
  Shutdown(ChildProcessChannel::kBrokenChannelExitCode);
}

void RenderProcessHost::ReportStandInExit(int exit_code, base::TerminationStatus status) {
  // As for a real child: the end is told from a task of its own.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](base::WeakPtr<RenderProcessHost> host, int exit_code, base::TerminationStatus status) {
        if (host) host->OnChildExited(ChildProcessTerminationInfo{status, exit_code});
      },
      weak_factory_.GetWeakPtr(), exit_code, status));
  // Set at once, ahead of the posted report, so a second Shutdown does nothing and one exit is
  // reported. After Init and an immediate Shutdown(5), the ready task finds exited_ set and stays
  // silent, then observers hear exit code 5.
  exited_ = true;
}

const base::Process& RenderProcessHost::GetProcess() const {
  CHECK(launcher_) << "the renderer has not been launched";
  return launcher_->GetProcess();
}

void RenderProcessHost::AddObserver(RenderProcessHostObserver* observer) { observers_.AddObserver(observer); }
void RenderProcessHost::RemoveObserver(RenderProcessHostObserver* observer) { observers_.RemoveObserver(observer); }

void RenderProcessHost::OnChildLaunched() {
  if (exited_) return;
  ready_ = true;
  for (RenderProcessHostObserver& observer : observers_) observer.OnProcessReady(this);
}

void RenderProcessHost::OnChildExited(const ChildProcessTerminationInfo& info) {
  ready_ = false;
  exited_ = true;
  // The pipes are closed before observers hear, so inside OnProcessExited renderer() is already
  // null and HasExited() true. The launcher and channel stay until the destructor, so GetProcess
  // still works there for a launched child.
  renderer_control_.reset();
  dispatcher_->Reset();
  for (RenderProcessHostObserver& observer : observers_) observer.OnProcessExited(this, info);
}

}  // namespace content
