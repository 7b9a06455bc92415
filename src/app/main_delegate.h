#pragma once

// The runtime's side of the engine's main function, in every process type that runs it (all but the crash
// handler and the plain script runtime): it makes the process's clients, registers the runtime's paths, sets
// up the binding layer's process policy, crash reporting in child processes, crash keys, logging and the
// feature list, and runs the relauncher. The entry keeps it on its stack for the whole of content::ContentMain.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/content/app/child_process_clients.h"
#include "engine/content/app/content_main_delegate.h"

namespace browser {
class BrowserClient;
}

namespace app {

class ContentClient;

// Start-up variables: the first turns on stack traces of fatal signals printed to the standard error stream,
// the second starts renderers without their sandbox.
inline constexpr char kEnableStackDumpingVariable[] = "KESTRANE_ENABLE_STACK_DUMPING";
inline constexpr char kDisableSandboxVariable[] = "KESTRANE_DISABLE_SANDBOX";

// The script-engine snapshot of the main process when its fuse is on.
inline constexpr char kBrowserSnapshotFileName[] = "browser_v8_context_snapshot.bin";

class MainDelegate : public content::ContentMainDelegate {
 public:
  MainDelegate();
  MainDelegate(const MainDelegate&) = delete;
  MainDelegate& operator=(const MainDelegate&) = delete;
  ~MainDelegate() override;

  // content::ContentMainDelegate:
  content::ContentClient* CreateContentClient() override;
  std::optional<int> BasicStartupComplete() override;
  std::string_view GetSnapshotDataName() const override;
  void PreSandboxStartup() override;
  void SandboxInitialized(const std::string& process_type) override;
  std::variant<int, content::ContentMainParams> RunProcess(const std::string& process_type,
                                                           content::ContentMainParams params) override;
  bool ShouldCreateFeatureList(content::InvokedIn invoked_in) override;
  bool ShouldLockSchemeRegistry(content::InvokedIn invoked_in) override;
  std::optional<int> PostEarlyInitialization() override;
  content::ContentBrowserClient* CreateContentBrowserClient() override;
  content::ContentRendererClient* CreateContentRendererClient() override;
  content::ContentUtilityClient* CreateContentUtilityClient() override;
  content::ContentGpuClient* CreateContentGpuClient() override;

 private:
  // Released in reverse order: the browser client last.
  std::unique_ptr<browser::BrowserClient> browser_client_;
  std::unique_ptr<ContentClient> content_client_;
  std::unique_ptr<content::ContentGpuClient> gpu_client_;
  std::unique_ptr<content::ContentRendererClient> renderer_client_;
  std::unique_ptr<content::ContentUtilityClient> utility_client_;
};

}  // namespace app
