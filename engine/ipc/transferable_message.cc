#include "engine/ipc/transferable_message.h"

#include <utility>

namespace ipc {

namespace {
constexpr uint32_t kMessageOrdinal = 1;
}

Frame EncodeTransferableMessage(TransferableMessage message) {
  PayloadWriter writer;
  ParamTraits<CloneableMessage>::Write(writer, message);
  writer.WriteUint32(static_cast<uint32_t>(message.ports.size()));
  for (MessagePortDescriptor& port : message.ports) ParamTraits<MessagePortDescriptor>::Write(writer, port);
  Frame frame;
  frame.header.ordinal = kMessageOrdinal;
  frame.payload = std::move(writer.bytes());
  frame.fds = std::move(writer.fds());
  return frame;
}

std::optional<TransferableMessage> DecodeTransferableMessage(Frame frame) {
  if (frame.header.ordinal != kMessageOrdinal || frame.header.endpoint != 0 || frame.header.flags != 0) {
    return std::nullopt;
  }
  PayloadReader reader(frame.payload.data(), frame.payload.size(), &frame.fds);
  TransferableMessage message;
  uint32_t count = 0;
  if (!ParamTraits<CloneableMessage>::Read(reader, &message) || !reader.ReadCount(&count, 20)) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    MessagePortDescriptor port;
    if (!ParamTraits<MessagePortDescriptor>::Read(reader, &port)) return std::nullopt;
    message.ports.push_back(std::move(port));
  }
  // Every descriptor of the frame must be one of its ports.
  if (!reader.AtEnd() || count != frame.fds.size()) return std::nullopt;
  return message;
}

}  // namespace ipc
