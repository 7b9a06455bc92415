// A child process for the host tests: a renderer with --type=renderer; otherwise it serves test.Echo and
// test.Farewell (an instance the process owns) like a utility child, or, with --misbehave=<case>, breaks the
// channel's rules in one way and then waits to be ended.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/content/child/child_process_main.h"
#include "engine/content/common/child_process_control.h"
#include "engine/content/renderer/renderer_main.h"
#include "engine/ipc/channel_switches.h"
#include "engine/ipc/frame.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/test/test_echo.h"
#include "tests/engine/content/child/farewell_service.h"

namespace {

// Writes one frame straight to the channel's descriptor, bypassing the ipc classes so that it can
// be malformed. The header's length is set from the payload unless `keep_length` asks for the
// caller's value to stay.
void SendRaw(ipc::FrameHeader header, const std::vector<uint8_t>& payload, int fd_count, bool keep_length = false) {
  if (!keep_length) header.payload_length = static_cast<uint32_t>(payload.size());
  std::vector<uint8_t> bytes(ipc::kFrameHeaderSize);
  header.WriteTo(bytes.data());
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  iovec part{bytes.data(), bytes.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Sized for at least one descriptor, so the buffer is never empty; it is attached to the message
  // only when there are descriptors to send.
  std::vector<char> control(CMSG_SPACE(sizeof(int) * (fd_count > 0 ? fd_count : 1)));
  if (fd_count > 0) {
    message.msg_control = control.data();
    // The buffer length includes the padding after the data (CMSG_SPACE), while cmsg_len below
    // leaves it out (CMSG_LEN).
    message.msg_controllen = CMSG_SPACE(sizeof(int) * fd_count);
    cmsghdr* cmsg = CMSG_FIRSTHDR(&message);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int) * fd_count);
    for (int i = 0; i < fd_count; ++i) reinterpret_cast<int*>(CMSG_DATA(cmsg))[i] = open("/dev/null", O_RDONLY);
  }
  // With MSG_NOSIGNAL a closed peer makes sendmsg fail instead of raising SIGPIPE, so the process
  // ends with code 3, distinct from the 2 for an unknown case.
  if (sendmsg(ipc::kChildChannelDescriptor, &message, MSG_NOSIGNAL) < 0) _exit(3);
}

int Misbehave(const std::string& how) {
  const std::vector<uint8_t> text = {1, 0, 0, 0, 'x'};
  if (how == "cap") {
    // Announces one byte more than the largest payload and sends none. Without the last argument
    // the length would be rewritten to 0.
    SendRaw({ipc::kMaxFramePayload + 1, 2, 1, 0, 0, 0}, {}, 0, true);
  } else if (how == "fd-lie") {
    // Has the same header as the truncation case, but two descriptors travel with it.
    SendRaw({0, 0, content::kHelloOrdinal, 0, 0, 0}, {1, 0, 0, 0}, 2);
  } else if (how == "parity") {
    SendRaw({0, 1, 1, 0, 0, 0}, text, 0);
  } else if (how == "ordinal") {
    SendRaw({0, 0, 99, 0, 0, 0}, {}, 0);
  } else if (how == "truncation") {
    // The frame's length matches its two bytes; it is the message inside that is cut short, at
    // half of the four bytes sent under this ordinal above.
    SendRaw({0, 0, content::kHelloOrdinal, 0, 0, 0}, {1, 0}, 0);
  } else {
    return 2;
  }
  while (true) pause();
}

}  // namespace

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  const std::string misbehave = base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII("misbehave");
  // Checked before anything else is set up, so the raw frame is the first thing this process
  // writes to the channel.
  if (!misbehave.empty()) return Misbehave(misbehave);
  if (base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII("type") == "renderer") {
    return content::RunRendererProcess(nullptr);
  }

  // The echo binder keeps raw pointers to `echo` and `receivers`, so both must outlive
  // RunChildProcess. The receivers are declared second and therefore destroyed first.
  ipc::TestEchoImpl echo;
  ipc::ReceiverSet<ipc::TestEcho> receivers;
  content::ChildServices services;
  services.Add(ipc::TestEcho::kName, base::BindRepeating(
                                         [](ipc::TestEchoImpl* echo, ipc::ReceiverSet<ipc::TestEcho>* receivers,
                                            ipc::Connection& connection, uint32_t endpoint) {
                                           receivers->Add(echo, ipc::TakeReceiver<ipc::TestEcho>(connection, endpoint));
                                         },
                                         &echo, &receivers));
  // Unlike the echo binder, which keeps its receiver in the local set, a factory returns an object
  // that takes over the receiver, and ownership passes to the caller.
  services.AddInstanceFactory(
      content::FarewellService::kName,
      base::BindRepeating(
          [](ipc::Connection& connection, uint32_t endpoint) -> std::unique_ptr<content::ChildServiceInstance> {
            return std::make_unique<content::FarewellInstance>(
                ipc::TakeReceiver<content::FarewellService>(connection, endpoint));
          }));
  return content::RunChildProcess(services);
}
