#pragma once

// A script value as the bytes the structured-clone serializer made, with the token of the process that sent
// it. The bytes travel as they are: both ends run the same serializer.
//
// Move-only: `encoded_message` may point into `owned_encoded_message`, and a moved vector keeps its buffer.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/unguessable_token.h"
#include "engine/ipc/param_traits.h"

namespace ipc {

struct CloneableMessage {
  CloneableMessage() = default;
  CloneableMessage(CloneableMessage&&) noexcept = default;
  CloneableMessage& operator=(CloneableMessage&&) noexcept = default;
  CloneableMessage(const CloneableMessage&) = delete;
  CloneableMessage& operator=(const CloneableMessage&) = delete;
  // The bytes go back to the thread's buffer pool: the next message of a stream of large ones reuses them.
  ~CloneableMessage();

  // Makes `bytes` the message's own and points the view at them.
  void TakeBytes(std::vector<uint8_t> bytes) {
    owned_encoded_message = std::move(bytes);
    encoded_message = owned_encoded_message;
  }
  // The same for bytes that start at `offset` of `storage` and run to its end (a received frame's payload
  // behind its head), without copying them out.
  void TakeBytes(std::vector<uint8_t> storage, size_t offset) {
    owned_encoded_message = std::move(storage);
    encoded_message = std::span<const uint8_t>(owned_encoded_message).subspan(offset);
  }
  // Hands the clone bytes out as a vector: the owned one when it holds nothing else, else a copy. The
  // message holds no bytes afterwards.
  std::vector<uint8_t> ReleaseBytes();

  std::span<const uint8_t> encoded_message;
  std::vector<uint8_t> owned_encoded_message;
  base::UnguessableToken sender_token;
};

// The one token every message of this process carries, made on first use.
const base::UnguessableToken& ProcessSenderToken();

template <>
struct ParamTraits<CloneableMessage> {
  static void Write(PayloadWriter& writer, const CloneableMessage& message);
  // An empty sender token is refused: no sender holds one.
  static bool Read(PayloadReader& reader, CloneableMessage* message);
};

}  // namespace ipc
