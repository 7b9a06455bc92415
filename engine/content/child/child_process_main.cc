/*
 * Runs a child process from its command line to its exit code. It takes over the channel
 * descriptor, installs the handlers on the connection, starts it, says hello with the pid and then
 * sits in the main loop. Bind requests arriving there go to the frame binder, a plain binder or an
 * instance factory. The loop is left through one quit closure, shared by the shutdown message, a
 * channel error and the end of the last owned instance.
 */
#include "engine/content/child/child_process_main.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/command_line.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/common/child_process_control.h"
#include "engine/content/common/content_switches.h"
#include "engine/ipc/channel_switches.h"

namespace content {
namespace {

class ControlClient : public ipc::Connection::EndpointClient {
 public:
  explicit ControlClient(base::RepeatingClosure quit) : quit_(std::move(quit)) {}
  bool OnMessage(uint32_t ordinal, ipc::PayloadReader& payload, std::unique_ptr<ipc::Responder>) override {
    // Shutdown carries no payload; one with trailing bytes is rejected like an unknown message and
    // does not quit the loop.
    if (ordinal != kShutdownOrdinal || !payload.AtEnd()) return false;
    quit_.Run();
    return true;
  }
  void OnEndpointClosed(const std::optional<ipc::CloseReason>&) override {}

 private:
  base::RepeatingClosure quit_;
};

// The instances the process owns; the main loop ends once the last one is done.
class ServiceInstances {
 public:
  explicit ServiceInstances(base::RepeatingClosure quit) : quit_(std::move(quit)) {}
  ServiceInstances(const ServiceInstances&) = delete;
  ServiceInstances& operator=(const ServiceInstances&) = delete;

  void Keep(std::unique_ptr<ChildServiceInstance> instance) {
    ChildServiceInstance* raw = instance.get();
    // The raw pointer doubles as the map key, so OnDone can name the instance without owning it.
    // The weak pointer turns a late report into nothing once this object is gone.
    raw->set_done_callback(base::BindOnce(&ServiceInstances::OnDone, weak_factory_.GetWeakPtr(), raw));
    instances_.emplace(raw, std::move(instance));
  }

  int exit_code() const { return exit_code_; }
  // Instances still running when the main loop ends go before the loop and the channel.
  void Clear() { instances_.clear(); }

 private:
  void OnDone(ChildServiceInstance* instance, int exit_code) {
    exit_code_ = exit_code;
    // The instance is still inside its own NotifyDone call here, so erasing it now would destroy
    // it under its running method. The posted task erases it after that call has returned.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&ServiceInstances::Remove, weak_factory_.GetWeakPtr(), instance));
  }
  void Remove(ChildServiceInstance* instance) {
    instances_.erase(instance);
    // The code kept is that of the latest report: if one instance ends with 3 and the last one
    // with 0, the process returns 0.
    if (instances_.empty()) quit_.Run();
  }

  base::RepeatingClosure quit_;
  std::map<ChildServiceInstance*, std::unique_ptr<ChildServiceInstance>> instances_;
  int exit_code_ = 0;
  base::WeakPtrFactory<ServiceInstances> weak_factory_{this};
};

}  // namespace

int RunChildProcess(const ChildServices& services) {
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  // Without a channel there is nothing to serve, which counts as success; a switch that is not a
  // non-negative number is an error.
  if (!command_line.HasSwitch(ipc::kChannelSwitch)) return 0;
  int fd = -1;
  if (!base::StringToInt(command_line.GetSwitchValueASCII(ipc::kChannelSwitch), &fd) || fd < 0) {
    LOG(ERROR) << "Unusable channel switch";
    return 1;
  }
  // The process's own children never inherit the channel.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  const std::string display_name = command_line.GetSwitchValueASCII(kDisplayNameSwitch);
  // The kernel keeps 15 characters of a process name.
  if (!display_name.empty()) prctl(PR_SET_NAME, display_name.substr(0, 15).c_str(), 0, 0, 0);

  // Locals go in reverse order, so the executor, declared first, outlives the loop, the connection
  // and the instances.
  base::SingleThreadTaskExecutor executor;
  base::RunLoop run_loop;
  ipc::Connection connection(base::ScopedFD(fd), ipc::Connection::Side::kChild);
  ControlClient control(run_loop.QuitClosure());
  ServiceInstances instances(run_loop.QuitClosure());
  connection.set_control_client(&control);
  // Returning false refuses the request. The bound pointers refer to the caller's services and to
  // locals of this function, so the handler must not run after it returns.
  connection.set_bind_handler(base::BindRepeating(
      [](const ChildServices* services, ServiceInstances* instances, ipc::Connection* connection, uint32_t routing_id,
         const std::string& name, uint32_t endpoint) {
        // A frame's request never falls back to the process-wide services, even if one has the
        // same name.
        if (routing_id != 0) {
          return services->frame_binder() && services->frame_binder().Run(routing_id, name, *connection, endpoint);
        }
        // A plain binder wins over an instance factory registered under the same name, and what it
        // binds does not keep the process running.
        if (const ChildServices::Binder* binder = services->Find(name)) {
          binder->Run(*connection, endpoint);
          return true;
        }
        const ChildServices::InstanceFactory* factory = services->FindInstanceFactory(name);
        if (!factory) return false;
        std::unique_ptr<ChildServiceInstance> instance = factory->Run(*connection, endpoint);
        if (!instance) return false;
        instances->Keep(std::move(instance));
        return true;
      },
      &services, &instances, &connection));
  connection.set_error_handler(base::BindOnce([](base::RepeatingClosure quit, bool, const std::string&) { quit.Run(); },
                                              run_loop.QuitClosure()));
  // The handlers are in place before the start, so the first incoming bind request already finds
  // them.
  connection.Start();
  ipc::PayloadWriter hello = connection.MakeWriter();
  hello.WriteInt32(static_cast<int32_t>(getpid()));
  connection.Send(0, kHelloOrdinal, std::move(hello));
  run_loop.Run();
  // The hook runs while the remaining instances and the connection still exist.
  if (services.main_loop_end()) services.main_loop_end().Run();
  instances.Clear();
  // Stays 0 when no instance has reported that it is done.
  return instances.exit_code();
}

}  // namespace content
