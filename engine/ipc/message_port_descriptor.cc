#include "engine/ipc/message_port_descriptor.h"

#include <sys/socket.h>

#include "engine/ipc/channel.h"

namespace ipc {
namespace {

// A port's messages may be large (a copied buffer of a megabyte or more). A send buffer that holds one whole
// spares both processes a wake-up for every socket-full of it; the system caps the size (net.core.wmem_max)
// and doubles what it grants for its own bookkeeping. Messages beyond it still go out in parts.
constexpr int kPortSendBufferBytes = 1024 * 1024;

void WidenSendBuffer(const base::ScopedFD& socket) {
  // A smaller buffer only costs speed: a refusal is not an error.
  (void)setsockopt(socket.get(), SOL_SOCKET, SO_SNDBUF, &kPortSendBufferBytes, sizeof kPortSendBufferBytes);
}

}  // namespace

std::pair<MessagePortDescriptor, MessagePortDescriptor> MessagePortDescriptor::CreatePair() {
  auto [a, b] = Channel::CreateSocketPair();
  WidenSendBuffer(a);
  WidenSendBuffer(b);
  return {MessagePortDescriptor(std::move(a), base::UnguessableToken::Create()),
          MessagePortDescriptor(std::move(b), base::UnguessableToken::Create())};
}

}  // namespace ipc
