#pragma once

// Pipe ends that cross to another process: a pending end written into a call becomes a new endpoint of the
// connection the call goes out on, and the peer reads it back as a pending end of its own. The pipe API is the
// same on both sides.
//
//   // The parent asks the child for an interface by name:
//   ipc::Remote<Echo> echo;
//   ipc::BindInterface(connection, /*routing_id=*/0, echo.BindNewPipeAndPassReceiver());
//   // The child's bind handler takes the endpoint it was given:
//   receivers.Add(&impl, ipc::TakeReceiver<Echo>(connection, endpoint));

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/call_message.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/param_traits.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/pipe_state.h"

namespace ipc {
namespace internal {

inline EndpointLink MakeLink(Connection& connection, uint32_t endpoint) {
  return EndpointLink{connection.GetWeakPtr(), endpoint, base::SequencedTaskRunner::CurrentDefaultHandle::Get()};
}

// The endpoint of a pipe whose receiving end is in the peer: only a close comes back on it (replies travel
// by request id).
template <typename Interface>
class RemoteSideClient final : public Connection::EndpointClient {
 public:
  explicit RemoteSideClient(scoped_refptr<PipeState<Interface>> state) : state_(std::move(state)) {}
  bool OnMessage(uint32_t, PayloadReader&, std::unique_ptr<Responder>) override { return false; }
  void OnEndpointClosed(const std::optional<CloseReason>& reason) override { state_->OnReceiverEndpointClosed(reason); }

 private:
  const scoped_refptr<PipeState<Interface>> state_;
};

// The endpoint of a pipe whose calling end is in the peer: its frames are calls into the local receiver.
template <typename Interface>
class ReceiverSideClient final : public Connection::EndpointClient {
 public:
  explicit ReceiverSideClient(scoped_refptr<PipeState<Interface>> state) : state_(std::move(state)) {}
  bool OnMessage(uint32_t ordinal, PayloadReader& payload, std::unique_ptr<Responder> responder) override {
    std::unique_ptr<CallMessage<Interface>> call = DecodeCall<Interface>(ordinal, payload, std::move(responder));
    if (!call) return false;
    // May run the call at once, which may end the connection and with it this client: nothing after it.
    state_->ReceiveCall(std::move(call));
    return true;
  }
  void OnEndpointClosed(const std::optional<CloseReason>& reason) override { state_->OnRemoteEndpointClosed(reason); }

 private:
  const scoped_refptr<PipeState<Interface>> state_;
};

// Sends the receiving end of `state` away on a new endpoint; returns its id.
template <typename Interface>
uint32_t SendReceiverSide(Connection& connection, scoped_refptr<PipeState<Interface>> state) {
  const uint32_t id = connection.NewEndpointId();
  connection.AttachOwnedEndpoint(id, std::make_unique<RemoteSideClient<Interface>>(state));
  state->LinkReceiverSide(MakeLink(connection, id));
  return id;
}

template <typename Interface>
uint32_t SendRemoteSide(Connection& connection, scoped_refptr<PipeState<Interface>> state) {
  const uint32_t id = connection.NewEndpointId();
  state->LinkRemoteSide(MakeLink(connection, id));
  connection.AttachOwnedEndpoint(id, std::make_unique<ReceiverSideClient<Interface>>(state));
  return id;
}

// For an endpoint the peer made (and the connection accepted): the local receiving end of its pipe.
template <typename Interface>
PendingReceiver<Interface> TakeReceiverSide(Connection& connection, uint32_t endpoint) {
  auto state = base::MakeRefCounted<PipeState<Interface>>();
  state->LinkRemoteSide(MakeLink(connection, endpoint));
  connection.AttachOwnedEndpoint(endpoint, std::make_unique<ReceiverSideClient<Interface>>(state));
  return PendingReceiver<Interface>(std::move(state));
}

template <typename Interface>
PendingRemote<Interface> TakeRemoteSide(Connection& connection, uint32_t endpoint) {
  auto state = base::MakeRefCounted<PipeState<Interface>>();
  connection.AttachOwnedEndpoint(endpoint, std::make_unique<RemoteSideClient<Interface>>(state));
  state->LinkReceiverSide(MakeLink(connection, endpoint));
  return PendingRemote<Interface>(std::move(state));
}

}  // namespace internal

// Asks the peer to bind `receiver` under the interface's name; the peer's bind handler gets (routing id, name,
// endpoint), and a refusal closes the pipe.
template <typename Interface>
void BindInterface(Connection& connection, uint32_t routing_id, PendingReceiver<Interface> receiver) {
  CHECK(receiver.is_valid());
  const uint32_t id = internal::SendReceiverSide(connection, receiver.PassState());
  connection.RequestBind(routing_id, Interface::kName, id);
}

// In a bind handler: the receiving end for the endpoint it was given.
template <typename Interface>
PendingReceiver<Interface> TakeReceiver(Connection& connection, uint32_t endpoint) {
  return internal::TakeReceiverSide<Interface>(connection, endpoint);
}

template <typename Interface>
struct ParamTraits<PendingReceiver<Interface>> {
  static void Write(PayloadWriter& writer, PendingReceiver<Interface>& value) {
    CHECK(writer.connection()) << "a pipe end is written only into a call to another process";
    CHECK(value.is_valid()) << "an empty pipe end in a call";
    writer.WriteEndpoint(internal::SendReceiverSide(*writer.connection(), value.PassState()));
  }
  static bool Read(PayloadReader& reader, PendingReceiver<Interface>* value) {
    uint32_t id;
    if (!reader.connection() || !reader.ReadEndpoint(&id)) return false;
    *value = internal::TakeReceiverSide<Interface>(*reader.connection(), id);
    return true;
  }
};

template <typename Interface>
struct ParamTraits<PendingRemote<Interface>> {
  static void Write(PayloadWriter& writer, PendingRemote<Interface>& value) {
    CHECK(writer.connection()) << "a pipe end is written only into a call to another process";
    CHECK(value.is_valid()) << "an empty pipe end in a call";
    writer.WriteEndpoint(internal::SendRemoteSide(*writer.connection(), value.PassState()));
  }
  static bool Read(PayloadReader& reader, PendingRemote<Interface>* value) {
    uint32_t id;
    if (!reader.connection() || !reader.ReadEndpoint(&id)) return false;
    *value = internal::TakeRemoteSide<Interface>(*reader.connection(), id);
    return true;
  }
};

}  // namespace ipc
