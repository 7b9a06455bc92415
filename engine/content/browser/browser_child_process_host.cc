#include "engine/content/browser/browser_child_process_host.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/browser_child_process_observer.h"
#include "engine/content/browser/browser_thread.h"

namespace content {

namespace {

bool IsKilledStatus(base::TerminationStatus status) {
  return status == base::TERMINATION_STATUS_PROCESS_WAS_KILLED ||
         status == base::TERMINATION_STATUS_PROCESS_WAS_KILLED_BY_OOM ||
         status == base::TERMINATION_STATUS_EVICTED_FOR_MEMORY || status == base::TERMINATION_STATUS_SHUTDOWN_KILLED;
}

}  // namespace

BrowserChildProcessHost::BrowserChildProcessHost(int process_type, std::string metrics_name, std::u16string name)
    : data_(process_type, GenerateChildProcessId(), std::move(metrics_name), std::move(name)) {
  CHECK(process_type != PROCESS_TYPE_RENDERER && !GetProcessTypeSwitchValue(process_type).empty())
      << "no child-process host for process type " << process_type;
  CHECK(BrowserThread::IsThreadInitialized(BrowserThread::UI)) << "child processes need the UI thread";
}

BrowserChildProcessHost::~BrowserChildProcessHost() {
  // Asks a running child to end and returns at once; its exit notice is then never delivered.
  channel_.reset();
  launcher_.reset();
  if (connected_)
    BrowserChildProcessObserver::Post(BrowserChildProcessObserver::Notification::kDisconnected, data_.Duplicate());
}

void BrowserChildProcessHost::Launch(ChildLaunchOptions options) {
  CHECK(!launcher_) << "a child-process host launches once";
  launcher_ = ChildProcessLauncher::LaunchChild(std::string(GetProcessTypeSwitchValue(data_.process_type)), data_.id,
                                                static_cast<ChildProcessLauncher::Client*>(this), std::move(options));
  base::ScopedFD socket = launcher_->TakeChannel();
  if (socket.is_valid()) {
    channel_ = std::make_unique<ChildProcessChannel>(std::move(socket), launcher_.get());
  }
}

bool BrowserChildProcessHost::Terminate(int32_t exit_code) { return launcher_ && launcher_->Terminate(exit_code); }

void BrowserChildProcessHost::OnChildLaunched() {
  connected_ = true;
  data_.process = launcher_->GetProcess().Duplicate();
  BrowserChildProcessObserver::Post(BrowserChildProcessObserver::Notification::kLaunchedAndConnected,
                                    data_.Duplicate());
  if (launch_callback_) std::move(launch_callback_).Run();
}

void BrowserChildProcessHost::OnChildExited(const ChildProcessTerminationInfo& info) {
  if (connected_ && channel_) {
    // What the child said last (a pipe closed with its reason, say) may still be on its way: the end waits for
    // the channel's end and is posted after it, so it also follows the tasks that reading the channel posted
    // (when the channel has ended already, some of them may still be waiting behind this one).
    pending_exit_ = info;
    channel_->set_end_callback(base::BindOnce(
        [](base::WeakPtr<BrowserChildProcessHost> host) {
          base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
              [](base::WeakPtr<BrowserChildProcessHost> host) {
                if (host && host->pending_exit_) {
                  ChildProcessTerminationInfo pending = *host->pending_exit_;
                  host->pending_exit_.reset();
                  host->ReportExit(pending);
                }
              },
              host));
        },
        weak_factory_.GetWeakPtr()));
    return;
  }
  ReportExit(info);
}

void BrowserChildProcessHost::ReportExit(const ChildProcessTerminationInfo& info) {
  const bool was_connected = connected_;
  connected_ = false;
  if (!was_connected) {  // never launched: only the owner hears of it
    if (exit_callback_) std::move(exit_callback_).Run(info);
    return;
  }
  using Notification = BrowserChildProcessObserver::Notification;
  Notification notification = Notification::kCrashed;
  if (info.status == base::TERMINATION_STATUS_NORMAL_TERMINATION) {
    notification = Notification::kDisconnected;
  } else if (IsKilledStatus(info.status)) {
    notification = Notification::kKilled;
  }
  BrowserChildProcessObserver::Post(notification, data_.Duplicate(), info);
  if (exit_callback_) std::move(exit_callback_).Run(info);
}

}  // namespace content
