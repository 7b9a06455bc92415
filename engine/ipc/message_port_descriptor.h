#pragma once

// One end of a message-port pipe: an owned socket and the port's 128-bit identity. Ports are socket pairs
// of their own, not endpoints of a process's channel, so a port moves to a third process by passing its
// descriptor (page -> main -> utility).
//
//   auto [a, b] = ipc::MessagePortDescriptor::CreatePair();
//   ipc::Connector connector(a.TakeHandleToEntangle(), ...);   // in use
//   a.GiveDisentangledHandle(connector.PassHandle());          // back, ready to travel
//
// Move-only. A descriptor whose handle is taken for entangling is still the port's descriptor (it keeps the
// identity) but holds no socket until the handle is given back.

#include <optional>
#include <utility>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/unguessable_token.h"
#include "engine/ipc/param_traits.h"

namespace ipc {

class MessagePortDescriptor {
 public:
  static std::pair<MessagePortDescriptor, MessagePortDescriptor> CreatePair();

  MessagePortDescriptor() = default;
  MessagePortDescriptor(base::ScopedFD handle, base::UnguessableToken id) : handle_(std::move(handle)), id_(id) {}
  MessagePortDescriptor(MessagePortDescriptor&&) noexcept = default;
  MessagePortDescriptor& operator=(MessagePortDescriptor&&) noexcept = default;

  // A port: has an identity (its socket may be taken for entangling).
  bool IsValid() const { return !id_.is_empty(); }
  bool IsEntangled() const { return IsValid() && !handle_.is_valid(); }
  const base::UnguessableToken& id() const { return id_; }

  base::ScopedFD TakeHandleToEntangle() {
    CHECK(handle_.is_valid()) << "the port is entangled already";
    return std::move(handle_);
  }
  void GiveDisentangledHandle(base::ScopedFD handle) {
    CHECK(!handle_.is_valid() && handle.is_valid());
    handle_ = std::move(handle);
  }
  // For sending: the socket and the identity leave together.
  base::ScopedFD TakeHandleForTransfer() { return std::move(handle_); }

  void Reset() {
    handle_.reset();
    id_ = base::UnguessableToken();
  }

 private:
  base::ScopedFD handle_;
  base::UnguessableToken id_;
};

// A port as a message carries it: a shared holder of one descriptor.
class MessagePortChannel {
 public:
  MessagePortChannel() = default;
  explicit MessagePortChannel(MessagePortDescriptor descriptor)
      : state_(base::MakeRefCounted<State>(std::move(descriptor))) {}

  bool IsValid() const { return state_ && state_->descriptor.IsValid(); }
  // Takes the descriptor out (the holder is empty afterwards, for every copy).
  MessagePortDescriptor ReleaseHandle() const {
    CHECK(state_);
    return std::move(state_->descriptor);
  }

 private:
  struct State : base::RefCountedThreadSafe<State> {
    explicit State(MessagePortDescriptor d) : descriptor(std::move(d)) {}
    MessagePortDescriptor descriptor;

   private:
    friend class base::RefCountedThreadSafe<State>;
    ~State() = default;
  };
  scoped_refptr<State> state_;
};

// A port in a call: its socket as one of the frame's descriptors, with its identity.
template <>
struct ParamTraits<MessagePortDescriptor> {
  static void Write(PayloadWriter& writer, MessagePortDescriptor& port) {
    CHECK(port.IsValid() && !port.IsEntangled()) << "a port travels with its socket";
    writer.WriteUint64(port.id().GetHighForSerialization());
    writer.WriteUint64(port.id().GetLowForSerialization());
    writer.WriteFd(port.TakeHandleForTransfer());
  }
  static bool Read(PayloadReader& reader, MessagePortDescriptor* port) {
    uint64_t high, low;
    base::ScopedFD handle;
    if (!reader.ReadUint64(&high) || !reader.ReadUint64(&low) || !reader.ReadFd(&handle)) return false;
    std::optional<base::UnguessableToken> id = base::UnguessableToken::Deserialize(high, low);
    if (!id) return false;
    *port = MessagePortDescriptor(std::move(handle), *id);
    return true;
  }
};

}  // namespace ipc
