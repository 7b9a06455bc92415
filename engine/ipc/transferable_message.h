#pragma once

// A message posted to a message port: the structured-clone bytes with the sender's token, and the ports that
// travel with it. On a port's pipe it is one frame (engine/ipc/frame.h): the clone bytes and token as a
// CloneableMessage, then the port count, and per port its identity; the ports' sockets go as the frame's
// descriptors, in order.

#include <optional>
#include <vector>

#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/frame.h"
#include "engine/ipc/message_port_descriptor.h"

namespace ipc {

struct TransferableMessage : CloneableMessage {
  std::vector<MessagePortDescriptor> ports;
};

// The message as a frame; its ports' sockets move into it.
Frame EncodeTransferableMessage(TransferableMessage message);
// Nullopt for a frame that is not one whole message (the frame's descriptors are then closed with it).
std::optional<TransferableMessage> DecodeTransferableMessage(Frame frame);

}  // namespace ipc
