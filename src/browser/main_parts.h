#pragma once

// The main process's stages (content::BrowserMainParts) and what they own: the process's root object
// (BrowserProcessObject, which holds the application object and the other process-wide services), and the
// runtime core: the script-runtime integration, the process bindings, the script environment and the main
// script's script-runtime environment. One per process, reachable through Get().
//
// The stages, in the engine's order:
//
//   PrepareEarlyInit          returns the exit code when one is set (an application that exited)
//   CreateScriptEnvironment   creates and loads the main script's environment: the bootstrap, the "browser"
//                             init script and the application's main script run here, then the start-up
//                             spin of the event loop; then the feature list, logging and the local state
//   PrepareThreads            locale and resource bundle; the display service is installed; the application
//                             hears "before create threads"
//   PreMainLoopRun            the event loop starts polling beside the main loop; the application finishes
//                             launching (ready)
//   WillRunMainLoop           the exit code becomes present (0); the main loop's quit closure goes to the
//                             application
//   PostMainLoopRun           shut-down: every live utility child that runs a script is shut down (its
//                             object reports its exit with 0), then the microtask runner, the script
//                             environment, then the root object's own shut-down (browsing profiles, local
//                             state)
//
// Destruction releases the script-runtime environment, the script environment (every script object goes
// with its isolate), the process bindings and the integration, and the root object last.
//
// ToolkitReady, ThreadsCreated and ThreadsDestroyed have nothing to do yet: what they would hand to the engine
// (the UI toolkit's delegates, the engine's registries) has no stand-in so far.

#include <memory>
#include <optional>
#include <string>

#include "engine/content/browser/browser_main_parts.h"
#include "src/browser/exit_code_slot.h"

namespace node {
class Environment;
}

namespace runtime {
class ProcessBindings;
class ScriptEnvironment;
class ScriptRuntimeIntegration;
}  // namespace runtime

namespace browser {

class BrowserApplication;
class BrowserProcessObject;
class IconManager;

class MainParts : public content::BrowserMainParts, public ExitCodeSlot {
 public:
  MainParts();
  MainParts(const MainParts&) = delete;
  MainParts& operator=(const MainParts&) = delete;
  ~MainParts() override;

  // The live main parts; null before they are made and after they are gone.
  static MainParts* Get();

  // ExitCodeSlot (the application object's): the code is the one the engine's main function returns.
  bool SetExitCode(int code) override;
  int GetExitCode() const override;

  BrowserApplication* browser_application();
  BrowserProcessObject* browser_process_object() { return browser_process_object_.get(); }
  runtime::ScriptRuntimeIntegration* script_runtime_integration() { return integration_.get(); }
  // Made on first use.
  IconManager* GetIconManager();

  // content::BrowserMainParts:
  int PrepareEarlyInit() override;
  void CreateScriptEnvironment() override;
  int PrepareThreads() override;
  int PreMainLoopRun() override;
  void WillRunMainLoop(base::RunLoop& run_loop) override;
  void PostMainLoopRun() override;

 private:
  void ShutDownUtilityProcesses();

  std::unique_ptr<BrowserProcessObject> browser_process_object_;
  std::optional<int> exit_code_;
  std::unique_ptr<runtime::ScriptRuntimeIntegration> integration_;
  std::unique_ptr<runtime::ProcessBindings> process_bindings_;
  std::unique_ptr<runtime::ScriptEnvironment> script_environment_;
  std::shared_ptr<node::Environment> environment_;
  // Last, so that it goes first: no script waits for an icon once the script environment is gone.
  std::unique_ptr<IconManager> icon_manager_;
};

}  // namespace browser
