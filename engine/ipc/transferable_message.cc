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
  for (MessagePortDescriptor& port : message.ports) {
    CHECK(port.IsValid() && !port.IsEntangled()) << "a port travels with its socket";
    writer.WriteUint64(port.id().GetHighForSerialization());
    writer.WriteUint64(port.id().GetLowForSerialization());
    writer.WriteFd(port.TakeHandleForTransfer());
  }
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
    uint64_t high, low;
    base::ScopedFD handle;
    if (!reader.ReadUint64(&high) || !reader.ReadUint64(&low) || !reader.ReadFd(&handle)) return std::nullopt;
    std::optional<base::UnguessableToken> id = base::UnguessableToken::Deserialize(high, low);
    if (!id) return std::nullopt;
    message.ports.emplace_back(std::move(handle), *id);
  }
  // Every descriptor of the frame must be one of its ports.
  if (!reader.AtEnd() || count != frame.fds.size()) return std::nullopt;
  return message;
}

}  // namespace ipc
