#pragma once

// Reads and writes transferable messages on one message-port socket, on the sequence that made it.
//
//   ipc::Connector connector(descriptor.TakeHandleToEntangle(), "MessagePort");
//   connector.set_incoming_receiver(&port);             // Accept runs for each message, in order
//   connector.set_connection_error_handler(base::BindOnce(&Port::OnPipeError, weak_port));
//   connector.PauseIncomingMethodCallProcessing();      // messages wait in the socket, in order
//   connector.Accept(std::move(message));               // written out; never blocks
//   descriptor.GiveDisentangledHandle(connector.PassHandle());
//
// A message that does not decode, or one the receiver does not accept (Accept returns false), breaks the
// connection, as the peer's end does: the error handler runs once, posted, and nothing more is read or
// written. The connector never reads beyond the message it delivers, so a socket handed on with PassHandle
// keeps every message not yet delivered.

#include <memory>
#include <string>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/transferable_message.h"

namespace ipc {

class Connector : private Channel::Delegate {
 public:
  class MessageReceiver {
   public:
    virtual bool Accept(TransferableMessage& message) = 0;

   protected:
    virtual ~MessageReceiver() = default;
  };

  Connector(base::ScopedFD handle, std::string debug_name);
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;
  ~Connector() override;

  // Not owned; set before messages can arrive (the connector starts paused only when told to).
  void set_incoming_receiver(MessageReceiver* receiver) { receiver_ = receiver; }
  void set_connection_error_handler(base::OnceClosure handler) { error_handler_ = std::move(handler); }

  void PauseIncomingMethodCallProcessing();
  void ResumeIncomingMethodCallProcessing();

  // Writes the message out; false when the connection is broken (the message is dropped).
  bool Accept(TransferableMessage message);

  // The socket back, for moving the port on; the connector is done afterwards. Invalid once it broke.
  base::ScopedFD PassHandle();

  bool is_valid() const { return channel_ && !broken_; }
  bool encountered_error() const { return broken_; }
  const std::string& debug_name() const { return debug_name_; }

 private:
  // Channel::Delegate:
  void OnFrameReceived(Frame frame) override;
  void OnChannelError(Channel::Error error, const std::string& reason) override;

  void Break();

  const std::string debug_name_;
  std::unique_ptr<Channel> channel_;
  MessageReceiver* receiver_ = nullptr;
  base::OnceClosure error_handler_;
  bool broken_ = false;
  base::WeakPtrFactory<Connector> weak_factory_{this};
};

}  // namespace ipc
