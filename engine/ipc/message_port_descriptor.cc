#include "engine/ipc/message_port_descriptor.h"

#include "engine/ipc/channel.h"

namespace ipc {

std::pair<MessagePortDescriptor, MessagePortDescriptor> MessagePortDescriptor::CreatePair() {
  auto [a, b] = Channel::CreateSocketPair();
  return {MessagePortDescriptor(std::move(a), base::UnguessableToken::Create()),
          MessagePortDescriptor(std::move(b), base::UnguessableToken::Create())};
}

}  // namespace ipc
