#pragma once

// The utility process's end of the port pair the main process made for its application script: a connector
// on the child's port descriptor, paused until the script starts it, so that messages the main process posts
// early wait in the pipe, in order. The script object (api::ParentMessagePort) is its delegate.
//
//   parent_port->Initialize(std::move(params.parent_port));   // connected and paused
//   parent_port->set_delegate(&script_port);
//   parent_port->Start();                                     // the messages so far arrive, in order
//   parent_port->Post(std::move(message));
//
// After a connection error the port is closed for good: posts are dropped. Main thread only.

#include <memory>

#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/transferable_message.h"

namespace utility {

class ParentPort : private ipc::Connector::MessageReceiver {
 public:
  class Delegate {
   public:
    // False breaks the connection (a message that cannot be delivered).
    virtual bool OnParentPortMessage(ipc::TransferableMessage& message) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  ParentPort();
  ParentPort(const ParentPort&) = delete;
  ParentPort& operator=(const ParentPort&) = delete;
  ~ParentPort() override;

  // Takes over the child's end of the pair, paused; a connector made earlier goes.
  void Initialize(ipc::MessagePortDescriptor port);

  // Open: initialised and not closed by an error.
  bool is_open() const { return !closed_ && connector_ && connector_->is_valid(); }
  // Nothing happens while the port is not open.
  void Post(ipc::TransferableMessage message);
  void Start();
  void Pause();

  void set_delegate(Delegate* delegate) { delegate_ = delegate; }
  Delegate* delegate() const { return delegate_; }

 private:
  // ipc::Connector::MessageReceiver:
  bool Accept(ipc::TransferableMessage& message) override;
  void CloseConnectorPort();

  bool closed_ = false;
  std::unique_ptr<ipc::Connector> connector_;
  ipc::MessagePortDescriptor port_;
  Delegate* delegate_ = nullptr;
  base::WeakPtrFactory<ParentPort> weak_factory_{this};
};

}  // namespace utility
