#include "engine/content/browser/child_process_launcher.h"

#include <utility>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/launch.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/process_types.h"

namespace content {

base::CommandLine ChildProcessLauncher::MakeChildCommandLine(const std::string& process_type) {
  base::FilePath executable;
  CHECK(base::PathService::Get(base::FILE_CHILD_PROCESS_EXE, &executable)) << "no child-process executable";
  base::CommandLine command_line(executable);
  command_line.AppendSwitchASCII(kProcessTypeSwitch, process_type);
  return command_line;
}

std::unique_ptr<ChildProcessLauncher> ChildProcessLauncher::LaunchChild(const std::string& process_type,
                                                                        int child_process_id, Client* client) {
  ContentClient* content_client = GetContentClient();
  CHECK(content_client && content_client->browser()) << "child processes are launched by the main process";
  base::CommandLine command_line = MakeChildCommandLine(process_type);
  content_client->browser()->AddChildProcessSwitches(&command_line, child_process_id);
  return std::make_unique<ChildProcessLauncher>(std::move(command_line), client);
}

ChildProcessLauncher::ChildProcessLauncher(base::CommandLine command_line, Client* client)
    : command_line_(std::move(command_line)), client_(client) {
  CHECK(client_);
  scoped_refptr<base::SingleThreadTaskRunner> reply_runner = base::SingleThreadTaskRunner::CurrentDefaultHandle::Get();

  process_ = base::LaunchProcess(command_line_, base::LaunchOptions());
  if (!process_.IsValid()) {
    LOG(ERROR) << "Could not launch the child process " << command_line_.GetCommandLineString();
    reply_runner->PostTask(base::BindOnce(&ChildProcessLauncher::NotifyExited, weak_factory_.GetWeakPtr(),
                                          ChildProcessTerminationInfo{base::TERMINATION_STATUS_LAUNCH_FAILED, -1}));
    return;
  }
  reply_runner->PostTask(base::BindOnce(&ChildProcessLauncher::NotifyLaunched, weak_factory_.GetWeakPtr()));

  // The watcher waits on a handle of its own, so that this thread may use `process_` meanwhile; only the
  // watcher reaps the child.
  watcher_ = std::thread([child = base::Process(process_.Pid()), reply_runner = std::move(reply_runner),
                          weak_launcher = weak_factory_.GetWeakPtr()]() mutable {
    int exit_code = -1;
    if (!child.WaitForExit(&exit_code)) LOG(ERROR) << "Lost track of child process " << child.Pid();
    const ChildProcessTerminationInfo info{TerminationStatusOfExit(exit_code, child.termination_signal()), exit_code};
    reply_runner->PostTask(base::BindOnce(&ChildProcessLauncher::NotifyExited, std::move(weak_launcher), info));
  });
}

ChildProcessLauncher::~ChildProcessLauncher() {
  if (watcher_.joinable()) {
    // Ending a child that already ended is harmless: the signal goes through the process's own handle,
    // which never reaches a process that reused its id.
    if (!exited_) process_.Terminate(0, /*wait=*/false);
    watcher_.join();
  }
}

void ChildProcessLauncher::NotifyLaunched() { client_->OnChildLaunched(); }

void ChildProcessLauncher::NotifyExited(const ChildProcessTerminationInfo& info) {
  exited_ = true;
  client_->OnChildExited(info);
}

}  // namespace content
