#pragma once

// The main process's end of one child's channel: the connection, the child's Hello, and the rule that a child
// that breaks the channel's rules is ended at once (reported killed), its descriptors closed with the
// connection.
//
//   channel_ = std::make_unique<ChildProcessChannel>(launcher_->TakeChannel(), launcher_.get(), on_hello);
//   ipc::BindInterface(channel_->connection(), 0, echo.BindNewPipeAndPassReceiver());
//
// The main process's bind handler is empty until an embedder sets one: a child's bind request is refused.

#include <memory>
#include <optional>
#include <string>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/callback.h"
#include "engine/base/process/process.h"
#include "engine/ipc/connection.h"

namespace content {

class ChildProcessLauncher;

class ChildProcessChannel : private ipc::Connection::EndpointClient {
 public:
  // The exit code a child ended for breaking the rules is reported with (as a SIGKILL would give).
  static constexpr int32_t kBrokenChannelExitCode = 137;

  // `launcher` must outlive this object. `on_hello` runs with the pid the child reported.
  ChildProcessChannel(base::ScopedFD socket, ChildProcessLauncher* launcher,
                      base::RepeatingCallback<void(base::ProcessId)> on_hello = {});
  ChildProcessChannel(const ChildProcessChannel&) = delete;
  ChildProcessChannel& operator=(const ChildProcessChannel&) = delete;
  ~ChildProcessChannel() override;

  ipc::Connection& connection() { return connection_; }
  // The pid of the child's Hello, once it came.
  std::optional<base::ProcessId> hello_pid() const { return hello_pid_; }
  // Asks the child to end with exit code 0.
  void SendShutdown();

  // True once the connection has ended: everything the child sent has been read and handed on.
  bool ended() const { return ended_; }
  // Runs once, when the connection ends (at once when it has ended already).
  void set_end_callback(base::OnceClosure callback);

 private:
  // ipc::Connection::EndpointClient, for endpoint 0:
  bool OnMessage(uint32_t ordinal, ipc::PayloadReader& payload, std::unique_ptr<ipc::Responder> responder) override;
  void OnEndpointClosed(const std::optional<ipc::CloseReason>&) override {}

  void OnConnectionError(bool broken, const std::string& reason);

  ChildProcessLauncher* const launcher_;
  ipc::Connection connection_;
  base::RepeatingCallback<void(base::ProcessId)> on_hello_;
  std::optional<base::ProcessId> hello_pid_;
  bool ended_ = false;
  base::OnceClosure end_callback_;
};

}  // namespace content
