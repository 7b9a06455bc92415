/*
 * Wires one connection to a child launcher: the constructor registers this object for the control
 * endpoint's messages and for the connection's end before starting the connection. OnMessage
 * accepts a single Hello and refuses everything else; OnConnectionError has the launcher kill the
 * child only if the connection broke, then latches the ended state that set_end_callback consults.
 */
#include "engine/content/browser/child_process_channel.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/content/browser/child_process_launcher.h"
#include "engine/content/common/child_process_control.h"

namespace content {

ChildProcessChannel::ChildProcessChannel(base::ScopedFD socket, ChildProcessLauncher* launcher,
                                         base::RepeatingCallback<void(base::ProcessId)> on_hello)
    : launcher_(launcher),
      connection_(std::move(socket), ipc::Connection::Side::kParent),
      on_hello_(std::move(on_hello)) {
  connection_.set_control_client(this);
  // Unretained: the connection is a member, and its handler never runs after it is gone.
  connection_.set_error_handler(base::BindOnce(&ChildProcessChannel::OnConnectionError, base::Unretained(this)));
  connection_.Start();
}

ChildProcessChannel::~ChildProcessChannel() = default;

void ChildProcessChannel::SendShutdown() { connection_.Send(0, kShutdownOrdinal, connection_.MakeWriter()); }

bool ChildProcessChannel::OnMessage(uint32_t ordinal, ipc::PayloadReader& payload,
                                    std::unique_ptr<ipc::Responder> responder) {
  int32_t pid = 0;
  // The optional itself is tested, so even a Hello with pid 0 counts as the first. Missing or
  // trailing payload bytes are refused too.
  if (ordinal != kHelloOrdinal || responder || hello_pid_ || !payload.ReadInt32(&pid) || !payload.AtEnd()) {
    return false;
  }
  hello_pid_ = pid;
  if (on_hello_) on_hello_.Run(pid);
  return true;
}

void ChildProcessChannel::set_end_callback(base::OnceClosure callback) {
  if (ended_) {
    std::move(callback).Run();
    return;
  }
  end_callback_ = std::move(callback);
}

void ChildProcessChannel::OnConnectionError(bool broken, const std::string& reason) {
  if (broken) {
    LOG(ERROR) << "Ending child process " << launcher_->GetProcess().Pid() << ": " << reason;
    launcher_->Terminate(kBrokenChannelExitCode);
  }
  // Otherwise the child's end: the reaper reports it.
  ended_ = true;
  // ended_ is already set, so an end callback registered from inside this one runs at once.
  if (end_callback_) std::move(end_callback_).Run();
}

}  // namespace content
