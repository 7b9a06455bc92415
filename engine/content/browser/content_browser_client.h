#pragma once

// The embedder's policy in the main process: the engine asks it for the main parts and lets it complete
// the command line of every child process before launch. Main (UI) thread.

#include <memory>

#include "engine/base/process/command_line.h"
#include "engine/content/app/content_main_params.h"

namespace content {

class BrowserMainParts;
class RenderProcessHost;

class ContentBrowserClient {
 public:
  ContentBrowserClient();
  ContentBrowserClient(const ContentBrowserClient&) = delete;
  ContentBrowserClient& operator=(const ContentBrowserClient&) = delete;
  virtual ~ContentBrowserClient();

  // The main process's stages, made with the parameters of the engine's main function. The default has none
  // of its own.
  virtual std::unique_ptr<BrowserMainParts> MakeMainParts(const ContentMainParams& params);

  // Completes the command line of a child process about to be launched: called once for each, with its
  // command line ("<child executable> --type=<type>") and its child process id.
  virtual void AddChildProcessSwitches(base::CommandLine* command_line, int child_process_id) {}

  // A renderer process is about to be launched for `host`.
  virtual void OnProcessLaunching(RenderProcessHost* host) {}
};

}  // namespace content
