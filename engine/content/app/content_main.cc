/*
 * Drives one run of the engine from start-up to exit code. ContentMain installs a content client
 * and calls RunContentMain, which takes the delegate through its hooks and passes control to
 * RunBrowserMain for an empty process type, to RunChildMain for any other. The content client is
 * the shared state: the mains put their process's client into it by raw pointer, and ContentMain
 * clears those pointers once the run is over, also after an early exit code.
 */
#include "engine/content/app/content_main.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/base/feature_list.h"
#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/content/app/child_process_clients.h"
#include "engine/content/app/content_main_delegate.h"
#include "engine/content/browser/browser_main_runner.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/process_types.h"
#include "engine/content/common/scheme_registry.h"
#include "engine/content/renderer/renderer_main.h"

namespace content {

namespace {

inline constexpr char kEnableFeaturesSwitch[] = "enable-features";
inline constexpr char kDisableFeaturesSwitch[] = "disable-features";

// Reads the command line as it stands after RunProcess, so feature switches that the delegate's
// earlier hooks changed still count.
void CreateFeatureListFromCommandLine(const base::CommandLine& command_line) {
  auto feature_list = std::make_unique<base::FeatureList>();
  feature_list->InitializeFromCommandLine(command_line.GetSwitchValueASCII(kEnableFeaturesSwitch),
                                          command_line.GetSwitchValueASCII(kDisableFeaturesSwitch));
  base::FeatureList::SetInstance(std::move(feature_list));
}

int RunBrowserMain(const ContentMainParams& params, ContentClient* content_client) {
  ContentMainDelegate* const delegate = params.delegate;
  // Declared out here so that a default client outlives the main runner; it stays empty when the
  // delegate supplies a client, which the delegate owns.
  std::unique_ptr<ContentBrowserClient> default_browser_client;
  ContentBrowserClient* browser_client = delegate->CreateContentBrowserClient();
  if (!browser_client) {
    default_browser_client = std::make_unique<ContentBrowserClient>();
    browser_client = default_browser_client.get();
  }
  content_client->set_browser_client(browser_client);

  // The hook runs with the browser client already installed. What counts is whether a value came
  // back, not which: an exit code of 0 skips the main runner too.
  std::optional<int> exit_code = delegate->PostEarlyInitialization();
  if (!exit_code) exit_code = BrowserMainRunner(browser_client, params).Run();
  // The default client goes with this function.
  content_client->set_browser_client(nullptr);
  return *exit_code;
}

// Renderer and utility children serve their channel to the main process until it closes it (a child started
// without a channel ends at once). The GPU and the other children have nothing to do yet and end cleanly.
int RunChildMain(ContentMainDelegate* delegate, ContentClient* content_client, const std::string& process_type) {
  if (process_type == kRendererProcess) {
    ContentRendererClient* renderer_client = delegate->CreateContentRendererClient();
    content_client->set_renderer_client(renderer_client);
    return RunRendererProcess(renderer_client);
  }
  if (process_type == kUtilityProcess) {
    ContentUtilityClient* utility_client = delegate->CreateContentUtilityClient();
    content_client->set_utility_client(utility_client);
    ChildServices services;
    // Registration has to come before RunChildProcess, which is handed the filled set. Without a
    // utility client the set stays empty and the process runs all the same.
    if (utility_client) utility_client->RegisterMainThreadServices(&services);
    return RunChildProcess(services);
  }
  if (process_type == kGpuProcess) {
    content_client->set_gpu_client(delegate->CreateContentGpuClient());
    return 0;
  }
  // Known types without a client end with 0; a type that none of the branches knows is logged and
  // ends with 1.
  if (process_type == kPpapiPluginProcess || process_type == kZygoteProcess) return 0;
  LOG(ERROR) << "Unknown process type: " << process_type;
  return 1;
}

int RunContentMain(ContentMainParams params, ContentClient* content_client) {
  ContentMainDelegate* const delegate = params.delegate;
  if (std::optional<int> exit_code = delegate->BasicStartupComplete()) return *exit_code;

  // Lives in this frame, so it lasts through the process type's main.
  SchemeRegistry scheme_registry;
  content_client->AddAdditionalSchemes(&scheme_registry.MutableSchemes());

  params.snapshot_data_name = std::string(delegate->GetSnapshotDataName());
  delegate->PreSandboxStartup();

  // Read after the delegate's start-up hooks, which may still change the command line.
  const std::string process_type = base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(kProcessTypeSwitch);
  delegate->SandboxInitialized(process_type);

  // `params` is moved from here on, which is why the delegate pointer was copied out first.
  // `main_params` below refers into `run`, so `run` must stay in place until the main returns.
  std::variant<int, ContentMainParams> run = delegate->RunProcess(process_type, std::move(params));
  if (const int* exit_code = std::get_if<int>(&run)) return *exit_code;
  const ContentMainParams& main_params = std::get<ContentMainParams>(run);

  const InvokedIn invoked_in = process_type.empty() ? InvokedIn::kBrowserProcess : InvokedIn::kChildProcess;
  if (delegate->ShouldCreateFeatureList(invoked_in)) {
    CreateFeatureListFromCommandLine(*base::CommandLine::ForCurrentProcess());
  }
  if (delegate->ShouldLockSchemeRegistry(invoked_in)) scheme_registry.Lock();

  if (process_type.empty()) return RunBrowserMain(main_params, content_client);
  return RunChildMain(delegate, content_client, process_type);
}

}  // namespace

int ContentMain(ContentMainParams params) {
  CHECK(params.delegate) << "the engine's main function needs a main delegate";
  CHECK(base::CommandLine::InitializedForCurrentProcess()) << "the process command line is not set up";

  std::unique_ptr<ContentClient> default_content_client;
  ContentClient* content_client = params.delegate->CreateContentClient();
  if (!content_client) {
    default_content_client = std::make_unique<ContentClient>();
    content_client = default_content_client.get();
  }
  // Put back at the end, so that a later run in the same process starts from the client that was
  // set before this one.
  ContentClient* const previous = SetContentClient(content_client);

  const int exit_code = RunContentMain(std::move(params), content_client);

  // A content client owned by the delegate can outlive this run, so it must not keep pointers to
  // this run's clients.
  content_client->set_browser_client(nullptr);
  content_client->set_renderer_client(nullptr);
  content_client->set_utility_client(nullptr);
  content_client->set_gpu_client(nullptr);
  SetContentClient(previous);
  return exit_code;
}

}  // namespace content
