#include "engine/content/browser/render_process_host.h"

#include <map>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/process_types.h"

namespace content {

namespace {

std::map<int, RenderProcessHost*>& LiveHosts() {
  static base::NoDestructor<std::map<int, RenderProcessHost*>> hosts;
  return *hosts;
}

}  // namespace

RenderProcessHost::RenderProcessHost() : id_(GenerateChildProcessId()) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  LiveHosts().emplace(id_, this);
  ChildProcessSecurityPolicy::GetInstance()->Add(id_);
}

RenderProcessHost::~RenderProcessHost() {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  for (RenderProcessHostObserver& observer : observers_) observer.OnProcessHostDestroyed(this);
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
  CHECK(!launcher_) << "a renderer host launches once";
  ContentClient* content_client = GetContentClient();
  CHECK(content_client && content_client->browser()) << "renderers are launched by the main process";

  content_client->browser()->OnProcessLaunching(this);
  launcher_ =
      ChildProcessLauncher::LaunchChild(kRendererProcess, id_, static_cast<ChildProcessLauncher::Client*>(this));
  base::ScopedFD socket = launcher_->TakeChannel();
  if (socket.is_valid()) channel_ = std::make_unique<ChildProcessChannel>(std::move(socket), launcher_.get());
}

const base::Process& RenderProcessHost::GetProcess() const {
  CHECK(launcher_) << "the renderer has not been launched";
  return launcher_->GetProcess();
}

void RenderProcessHost::AddObserver(RenderProcessHostObserver* observer) { observers_.AddObserver(observer); }
void RenderProcessHost::RemoveObserver(RenderProcessHostObserver* observer) { observers_.RemoveObserver(observer); }

void RenderProcessHost::OnChildLaunched() {
  ready_ = true;
  for (RenderProcessHostObserver& observer : observers_) observer.OnProcessReady(this);
}

void RenderProcessHost::OnChildExited(const ChildProcessTerminationInfo& info) {
  ready_ = false;
  for (RenderProcessHostObserver& observer : observers_) observer.OnProcessExited(this, info);
}

}  // namespace content
