/*
 * Builds a child's command line and descriptors, starts it and relays its launch and end to a
 * client. The constructor does all the work in one pass: switches, streams, channel socket,
 * launch, then a watch with the reaper. Both notifications reach the client as tasks bound to a
 * weak pointer, so destroying the launcher drops those still pending. A watch id of 0 means there
 * is nothing to signal, which Terminate and the destructor both check.
 */
#include "engine/content/browser/child_process_launcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/process/launch.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/child_process_reaper.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/process_types.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/channel_switches.h"

namespace content {
namespace {

// The child's end of one standard stream, and this process's end of its pipe. Invalid ends when the
// stream is inherited.
struct StreamEnds {
  base::ScopedFD child;
  base::ScopedFD parent;
};

// Fills `ends` for one stream and returns false only if the null device or the pipe can't be
// opened. Both are opened close-on-exec, so a child gets its end only through the remapping done
// at launch.
bool MakeStream(ChildLaunchOptions::Stdio mode, bool child_reads, StreamEnds* ends) {
  switch (mode) {
    case ChildLaunchOptions::Stdio::kInherit:
      return true;
    case ChildLaunchOptions::Stdio::kIgnore:
      ends->child.reset(open("/dev/null", (child_reads ? O_RDONLY : O_WRONLY) | O_CLOEXEC));
      return ends->child.is_valid();
    case ChildLaunchOptions::Stdio::kPipe: {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) return false;
      // fds[0] is a pipe's read end. For stdin the child takes fds[0] and this process keeps
      // fds[1]; for stdout and stderr it is the other way round.
      ends->child.reset(child_reads ? fds[0] : fds[1]);
      ends->parent.reset(child_reads ? fds[1] : fds[0]);
      return true;
    }
  }
  return false;
}

}  // namespace

base::CommandLine ChildProcessLauncher::MakeChildCommandLine(const std::string& process_type) {
  base::FilePath executable;
  CHECK(base::PathService::Get(base::FILE_CHILD_PROCESS_EXE, &executable)) << "no child-process executable";
  base::CommandLine command_line(executable);
  command_line.AppendSwitchASCII(kProcessTypeSwitch, process_type);
  return command_line;
}

std::unique_ptr<ChildProcessLauncher> ChildProcessLauncher::LaunchChild(const std::string& process_type,
                                                                        int child_process_id, Client* client,
                                                                        ChildLaunchOptions options) {
  ContentClient* content_client = GetContentClient();
  CHECK(content_client && content_client->browser()) << "child processes are launched by the main process";
  base::CommandLine command_line = MakeChildCommandLine(process_type);
  content_client->browser()->AddChildProcessSwitches(&command_line, child_process_id);
  return std::make_unique<ChildProcessLauncher>(std::move(command_line), client, std::move(options));
}

ChildProcessLauncher::ChildProcessLauncher(base::CommandLine command_line, Client* client, ChildLaunchOptions options)
    : command_line_(std::move(command_line)), client_(client) {
  CHECK(client_);
  scoped_refptr<base::SequencedTaskRunner> reply_runner = base::SequencedTaskRunner::CurrentDefaultHandle::Get();
  for (const auto& [name, value] : options.extra_switches) command_line_.AppendSwitchASCII(name, value);
  if (!options.display_name.empty()) command_line_.AppendSwitchASCII(kDisplayNameSwitch, options.display_name);
  command_line_.AppendSwitchASCII(ipc::kChannelSwitch, std::to_string(ipc::kChildChannelDescriptor));

  base::LaunchOptions launch;
  launch.current_directory = options.current_directory;
  if (!options.environment.empty()) {
    launch.clear_environment = true;
    for (const auto& [name, value] : options.environment) launch.environment[name] = value;
  }
  // The launch options hold raw descriptor numbers, so these owners must live until LaunchProcess
  // returns. The child's ends then close with the constructor's scope; a write end left open here
  // would keep this process from ever seeing end-of-file on the child's output.
  StreamEnds streams[3];
  const ChildLaunchOptions::Stdio modes[3] = {options.stdin_mode, options.stdout_mode, options.stderr_mode};
  bool streams_made = true;
  for (int fd = 0; fd < 3; ++fd) {
    // The first failure stops further streams from being made, and the launch below is then
    // skipped.
    streams_made = streams_made && MakeStream(modes[fd], fd == 0, &streams[fd]);
    if (streams[fd].child.is_valid()) launch.fds_to_remap.emplace_back(streams[fd].child.get(), fd);
  }
  auto [parent_end, child_end] = ipc::Channel::CreateSocketPair();
  launch.fds_to_remap.emplace_back(child_end.get(), ipc::kChildChannelDescriptor);

  if (streams_made) process_ = base::LaunchProcess(command_line_, launch);
  if (!process_.IsValid()) {
    LOG(ERROR) << "Could not launch the child process " << command_line_.GetCommandLineString()
               << (streams_made ? "" : ": its standard streams could not be set up");
    // watch_ stays 0 on this path, so Terminate returns false and the destructor asks nothing of
    // the reaper.
    reply_runner->PostTask(base::BindOnce(&ChildProcessLauncher::NotifyExited, weak_factory_.GetWeakPtr(),
                                          ChildProcessTerminationInfo{base::TERMINATION_STATUS_LAUNCH_FAILED, -1}));
    return;
  }
  channel_ = std::move(parent_end);
  stdin_pipe_ = std::move(streams[0].parent);
  stdout_pipe_ = std::move(streams[1].parent);
  stderr_pipe_ = std::move(streams[2].parent);
  // Posted before the watch starts: the reaper posts to this same sequence, so the client hears of
  // the launch before the end, even if the child exits immediately.
  reply_runner->PostTask(base::BindOnce(&ChildProcessLauncher::NotifyLaunched, weak_factory_.GetWeakPtr()));
  watch_ = ChildProcessReaper::Get().Watch(
      process_.Pid(), base::BindOnce(&ChildProcessLauncher::NotifyExited, weak_factory_.GetWeakPtr()));
}

ChildProcessLauncher::~ChildProcessLauncher() {
  // The empty callback replaces the one given to Watch, so the reaper finishes the child without
  // telling anybody.
  if (watch_ != 0 && !exited_) ChildProcessReaper::Get().EndWithGrace(watch_, {});
}

bool ChildProcessLauncher::Terminate(int32_t exit_code) {
  // A child may be reaped while its exit task is still queued. exited_ is false then, but the
  // reaper no longer knows the watch and refuses as well.
  if (watch_ == 0 || exited_) return false;
  return ChildProcessReaper::Get().Terminate(watch_, exit_code);
}

void ChildProcessLauncher::NotifyLaunched() { client_->OnChildLaunched(); }

void ChildProcessLauncher::NotifyExited(const ChildProcessTerminationInfo& info) {
  // Set before the client is called, so a client that destroys the launcher from OnChildExited
  // does not cause another request to end the child.
  exited_ = true;
  client_->OnChildExited(info);
}

}  // namespace content
