#pragma once

// Starts a child process of the engine: the child-process executable (path key FILE_CHILD_PROCESS_EXE,
// the running executable unless overridden) with "--type=<type>" and the switches that the browser client
// adds, launched directly (no shell), with its end of a new channel on descriptor 3 (named by the
// --ipc-channel switch). The child gets its standard streams as the options say and that channel, and no
// other descriptor of this process.
//
// The one reaper thread (ChildProcessReaper) tells the client of the child's end on the thread that created
// the launcher, as a posted task: never from inside a call into the launcher. The main process never waits
// for a child: destroying the launcher while the child runs asks the child to end and returns at once (the
// client is not told); a child that ignores the request is ended by force after a grace period.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/scoped_fd.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/process.h"
#include "engine/content/browser/child_process_termination_info.h"
#include "engine/content/common/content_switches.h"

namespace content {

struct ChildLaunchOptions {
  // For each of the standard streams: this process's own, the null device, or a pipe whose other end this
  // process reads (output streams) or writes (input).
  enum class Stdio { kInherit, kIgnore, kPipe };
  Stdio stdin_mode = Stdio::kInherit;
  Stdio stdout_mode = Stdio::kInherit;
  Stdio stderr_mode = Stdio::kInherit;

  // Not empty: the child's whole environment. Empty: the child inherits this process's.
  std::map<std::string, std::string> environment;
  // Empty keeps this process's working directory.
  base::FilePath current_directory;
  // Appended after the browser client's switches, as --name=value (--name when the value is empty).
  std::vector<std::pair<std::string, std::string>> extra_switches;
  // Shown for the child; passed as kDisplayNameSwitch when not empty.
  std::string display_name;
};

class ChildProcessLauncher {
 public:
  class Client {
   public:
    virtual void OnChildLaunched() = 0;
    virtual void OnChildExited(const ChildProcessTerminationInfo& info) = 0;

   protected:
    virtual ~Client() = default;
  };

  // The command line a child of `process_type` starts with, before the browser client's switches.
  static base::CommandLine MakeChildCommandLine(const std::string& process_type);

  // Launches a child of `process_type` (a "type" switch value) for the child with `child_process_id`: its
  // command line is completed by the browser client (ContentBrowserClient::AddChildProcessSwitches), which
  // the content client must have, and then by the options' extra switches.
  static std::unique_ptr<ChildProcessLauncher> LaunchChild(const std::string& process_type, int child_process_id,
                                                           Client* client,
                                                           ChildLaunchOptions options = ChildLaunchOptions());

  // Launches at once. `command_line` is complete but for the channel switch; the launcher only starts it.
  // The creating thread needs a current default task runner, on which `client` (which must outlive the
  // launcher) hears about the child.
  ChildProcessLauncher(base::CommandLine command_line, Client* client,
                       ChildLaunchOptions options = ChildLaunchOptions());
  ChildProcessLauncher(const ChildProcessLauncher&) = delete;
  ChildProcessLauncher& operator=(const ChildProcessLauncher&) = delete;
  ~ChildProcessLauncher();

  // Invalid when the launch failed.
  const base::Process& GetProcess() const { return process_; }
  const base::CommandLine& command_line() const { return command_line_; }

  // This process's end of the channel to the child, once; invalid when the launch failed.
  base::ScopedFD TakeChannel() { return std::move(channel_); }
  // This process's ends of the streams launched with Stdio::kPipe, once each.
  base::ScopedFD TakeStdinPipe() { return std::move(stdin_pipe_); }
  base::ScopedFD TakeStdoutPipe() { return std::move(stdout_pipe_); }
  base::ScopedFD TakeStderrPipe() { return std::move(stderr_pipe_); }

  // Ends the child by force; its end is reported with `exit_code` and the killed status. False when the
  // child never started or its end has already been reported.
  bool Terminate(int32_t exit_code);

 private:
  void NotifyLaunched();
  void NotifyExited(const ChildProcessTerminationInfo& info);

  base::CommandLine command_line_;
  Client* const client_;
  base::Process process_;
  uint64_t watch_ = 0;
  bool exited_ = false;
  base::ScopedFD channel_;
  base::ScopedFD stdin_pipe_;
  base::ScopedFD stdout_pipe_;
  base::ScopedFD stderr_pipe_;
  base::WeakPtrFactory<ChildProcessLauncher> weak_factory_{this};
};

}  // namespace content
