#include "engine/content/child/child_process_main.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/content/common/child_process_control.h"
#include "engine/content/common/content_switches.h"
#include "engine/ipc/channel_switches.h"

namespace content {
namespace {

class ControlClient : public ipc::Connection::EndpointClient {
 public:
  explicit ControlClient(base::RepeatingClosure quit) : quit_(std::move(quit)) {}
  bool OnMessage(uint32_t ordinal, ipc::PayloadReader& payload, std::unique_ptr<ipc::Responder>) override {
    if (ordinal != kShutdownOrdinal || !payload.AtEnd()) return false;
    quit_.Run();
    return true;
  }
  void OnEndpointClosed(const std::optional<ipc::CloseReason>&) override {}

 private:
  base::RepeatingClosure quit_;
};

}  // namespace

int RunChildProcess(const ChildServices& services) {
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  if (!command_line.HasSwitch(ipc::kChannelSwitch)) return 0;
  int fd = -1;
  if (!base::StringToInt(command_line.GetSwitchValueASCII(ipc::kChannelSwitch), &fd) || fd < 0) {
    LOG(ERROR) << "Unusable channel switch";
    return 1;
  }
  const std::string display_name = command_line.GetSwitchValueASCII(kDisplayNameSwitch);
  // The kernel keeps 15 characters of a process name.
  if (!display_name.empty()) prctl(PR_SET_NAME, display_name.substr(0, 15).c_str(), 0, 0, 0);

  base::SingleThreadTaskExecutor executor;
  base::RunLoop run_loop;
  ipc::Connection connection(base::ScopedFD(fd), ipc::Connection::Side::kChild);
  ControlClient control(run_loop.QuitClosure());
  connection.set_control_client(&control);
  connection.set_bind_handler(base::BindRepeating(
      [](const ChildServices* services, ipc::Connection* connection, uint32_t, const std::string& name,
         uint32_t endpoint) {
        const ChildServices::Binder* binder = services->Find(name);
        if (!binder) return false;
        binder->Run(*connection, endpoint);
        return true;
      },
      &services, &connection));
  connection.set_error_handler(base::BindOnce([](base::RepeatingClosure quit, bool, const std::string&) { quit.Run(); },
                                              run_loop.QuitClosure()));
  connection.Start();
  ipc::PayloadWriter hello = connection.MakeWriter();
  hello.WriteInt32(static_cast<int32_t>(getpid()));
  connection.Send(0, kHelloOrdinal, std::move(hello));
  run_loop.Run();
  if (services.main_loop_end()) services.main_loop_end().Run();
  return 0;
}

}  // namespace content
