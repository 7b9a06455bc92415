#pragma once

// Starts a child process of the engine: the child-process executable (path key FILE_CHILD_PROCESS_EXE,
// the running executable unless overridden) with "--type=<type>" and the switches that the browser client
// adds, launched directly (no shell). A watcher thread waits for the child's end and tells the client on
// the thread that created the launcher, as a posted task: never from inside a call into the launcher.
//
// Destroying the launcher while the child runs asks the child to end (SIGTERM) and waits for it, so a
// child that ignores the request holds the destroying thread; the client is not told.

#include <memory>
#include <string>
#include <thread>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/process.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/child_process_termination_info.h"

namespace content {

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
  // the content client must have.
  static std::unique_ptr<ChildProcessLauncher> LaunchChild(const std::string& process_type, int child_process_id,
                                                           Client* client);

  // Launches at once. `command_line` is complete; the launcher only starts it. The creating thread needs a
  // current default task runner, on which `client` (which must outlive the launcher) hears about the child.
  ChildProcessLauncher(base::CommandLine command_line, Client* client);
  ChildProcessLauncher(const ChildProcessLauncher&) = delete;
  ChildProcessLauncher& operator=(const ChildProcessLauncher&) = delete;
  ~ChildProcessLauncher();

  // Invalid when the launch failed.
  const base::Process& GetProcess() const { return process_; }
  const base::CommandLine& command_line() const { return command_line_; }

 private:
  void NotifyLaunched();
  void NotifyExited(const ChildProcessTerminationInfo& info);

  const base::CommandLine command_line_;
  Client* const client_;
  base::Process process_;
  std::thread watcher_;
  bool exited_ = false;
  base::WeakPtrFactory<ChildProcessLauncher> weak_factory_{this};
};

}  // namespace content
