/*
 * Turns a port message into a frame and back. The encoder writes token, port count and ports as a
 * small head and attaches the clone bytes as a tail; the decoder reads the same fields in the same
 * order, so the two must change together.
 */
#include "engine/ipc/transferable_message.h"

#include <utility>

namespace ipc {

namespace {
constexpr uint32_t kMessageOrdinal = 1;
}

Frame EncodeTransferableMessage(TransferableMessage message) {
  PayloadWriter writer;
  writer.WriteUint64(message.sender_token.GetHighForSerialization());
  writer.WriteUint64(message.sender_token.GetLowForSerialization());
  writer.WriteUint32(static_cast<uint32_t>(message.ports.size()));
  for (MessagePortDescriptor& port : message.ports) ParamTraits<MessagePortDescriptor>::Write(writer, port);
  Frame frame;
  frame.header.ordinal = kMessageOrdinal;
  frame.payload = std::move(writer.bytes());
  frame.payload_tail = message.ReleaseBytes();
  frame.fds = std::move(writer.fds());
  return frame;
}

std::optional<TransferableMessage> DecodeTransferableMessage(Frame frame) {
  if (frame.header.ordinal != kMessageOrdinal || frame.header.endpoint != 0 || frame.header.flags != 0) {
    return std::nullopt;
  }
  PayloadReader reader(frame.payload.data(), frame.payload.size(), &frame.fds);
  uint64_t high, low;
  uint32_t count = 0;
  // 20 is the size of one port in the payload: 8 + 8 bytes of identity and 4 of descriptor index.
  if (!reader.ReadUint64(&high) || !reader.ReadUint64(&low) || !reader.ReadCount(&count, 20)) return std::nullopt;
  // An empty sender token is refused: no sender holds one.
  std::optional<base::UnguessableToken> token = base::UnguessableToken::Deserialize(high, low);
  if (!token) return std::nullopt;
  TransferableMessage message;
  message.sender_token = *token;
  for (uint32_t i = 0; i < count; ++i) {
    MessagePortDescriptor port;
    if (!ParamTraits<MessagePortDescriptor>::Read(reader, &port)) return std::nullopt;
    message.ports.push_back(std::move(port));
  }
  // Every descriptor of the frame must be one of its ports.
  if (reader.failed() || count != frame.fds.size()) return std::nullopt;
  // What the reader has left is the clone: with two ports the head takes 8 + 8 + 4 + 2 * 20 = 60
  // bytes, so the offset is 60.
  const size_t clone_offset = frame.payload.size() - reader.remaining();
  message.TakeBytes(std::move(frame.payload), clone_offset);
  return message;
}

}  // namespace ipc
