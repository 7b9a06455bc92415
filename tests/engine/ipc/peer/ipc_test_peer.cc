// The other process of the channel tests: serves test.Echo on the channel named by --ipc-channel and exits
// when the channel ends.

#include <string>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/channel_switches.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/test/test_echo.h"

int main(int argc, char** argv) {
  base::CommandLine::Init(argc, argv);
  int fd = -1;
  // A missing or non-numeric switch ends the process with code 2 before it touches any descriptor.
  if (!base::StringToInt(base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(ipc::kChannelSwitch), &fd)) {
    return 2;
  }
  base::SingleThreadTaskExecutor executor;
  ipc::Connection connection(base::ScopedFD(fd), ipc::Connection::Side::kChild);
  // Declared before the receivers and so destroyed after them. They hold a plain pointer to it.
  ipc::TestEchoImpl echo;
  ipc::ReceiverSet<ipc::TestEcho> receivers;
  connection.set_bind_handler(base::BindRepeating(
      [](ipc::Connection* connection, ipc::TestEchoImpl* echo, ipc::ReceiverSet<ipc::TestEcho>* receivers, uint32_t,
         const std::string& name, uint32_t endpoint) {
        // Returning false refuses the bind. For the served name, each bind adds another receiver,
        // and they share the one echo object.
        if (name != ipc::TestEcho::kName) return false;
        receivers->Add(echo, ipc::TakeReceiver<ipc::TestEcho>(*connection, endpoint));
        return true;
      },
      &connection, &echo, &receivers));
  base::RunLoop run_loop;
  // Quits for a broken channel and for a plain end alike, since the flag is ignored. Both handlers
  // are set before Start, so neither a bind nor the end can come in without one.
  connection.set_error_handler(base::BindOnce([](base::RepeatingClosure quit, bool, const std::string&) { quit.Run(); },
                                              run_loop.QuitClosure()));
  connection.Start();
  run_loop.Run();
  return 0;
}
