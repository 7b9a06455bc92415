/*
 * Moves a script value's serialized bytes and its sender's token through a frame payload, handing
 * buffers over instead of copying where it can. Write and Read must keep one field order: bytes,
 * high half, low half.
 */
#include "engine/ipc/cloneable_message.h"

#include <optional>

#include "engine/base/memory/byte_buffer_pool.h"

namespace ipc {

CloneableMessage::~CloneableMessage() { base::ByteBufferPool::Recycle(std::move(owned_encoded_message)); }

std::vector<uint8_t> CloneableMessage::ReleaseBytes() {
  // Only a view of the whole buffer lets the buffer itself go. With 100 stored bytes and an offset
  // of 16 the view covers 84, and those are copied.
  if (encoded_message.data() == owned_encoded_message.data() &&
      encoded_message.size() == owned_encoded_message.size()) {
    encoded_message = {};
    return std::move(owned_encoded_message);
  }
  std::vector<uint8_t> copy(encoded_message.begin(), encoded_message.end());
  encoded_message = {};
  return copy;
}

const base::UnguessableToken& ProcessSenderToken() {
  static const base::UnguessableToken token = base::UnguessableToken::Create();
  return token;
}

void ParamTraits<CloneableMessage>::Write(PayloadWriter& writer, const CloneableMessage& message) {
  writer.WriteBytes(message.encoded_message.data(), message.encoded_message.size());
  writer.WriteUint64(message.sender_token.GetHighForSerialization());
  writer.WriteUint64(message.sender_token.GetLowForSerialization());
}

bool ParamTraits<CloneableMessage>::Read(PayloadReader& reader, CloneableMessage* message) {
  std::vector<uint8_t> bytes;
  uint64_t high, low;
  if (!reader.ReadBytes(&bytes) || !reader.ReadUint64(&high) || !reader.ReadUint64(&low)) return false;
  std::optional<base::UnguessableToken> token = base::UnguessableToken::Deserialize(high, low);
  if (!token) return false;
  // Nothing is stored until every field has decoded, so a refused read leaves the message
  // unchanged.
  message->TakeBytes(std::move(bytes));
  message->sender_token = *token;
  return true;
}

}  // namespace ipc
