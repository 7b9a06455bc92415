#pragma once

// A message posted to a message port: the structured-clone bytes with the sender's token, and the ports that
// travel with it. On a port's pipe it is one frame (engine/ipc/frame.h) whose payload is
//
//   sender token   two uint64 (high, low)
//   port count     uint32, then per port its identity (two uint64) and its descriptor index (uint32)
//   clone bytes    the rest of the payload
//
// with the ports' sockets as the frame's descriptors, in order. The clone bytes come last so that they go
// out and come in as they are: sent behind the small head without a copy, and used where they were read.

#include <optional>
#include <vector>

#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/frame.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/param_traits.h"

namespace ipc {

struct TransferableMessage : CloneableMessage {
  std::vector<MessagePortDescriptor> ports;
};

// In a call: the clone as a CloneableMessage, then the ports, each with its socket as one of the frame's
// descriptors.
template <>
struct ParamTraits<TransferableMessage> {
  static void Write(PayloadWriter& writer, TransferableMessage& message) {
    ParamTraits<CloneableMessage>::Write(writer, message);
    ParamTraits<std::vector<MessagePortDescriptor>>::Write(writer, message.ports);
  }
  static bool Read(PayloadReader& reader, TransferableMessage* message) {
    return ParamTraits<CloneableMessage>::Read(reader, message) &&
           ParamTraits<std::vector<MessagePortDescriptor>>::Read(reader, &message->ports);
  }
};

// The message as a frame; its ports' sockets move into it.
Frame EncodeTransferableMessage(TransferableMessage message);
// Nullopt for a frame that is not one whole message (the frame's descriptors are then closed with it).
std::optional<TransferableMessage> DecodeTransferableMessage(Frame frame);

}  // namespace ipc
