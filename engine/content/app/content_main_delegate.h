#pragma once

// The embedder's side of the engine's main function. ContentMain calls the hooks in this order, in every
// process type:
//
//   CreateContentClient
//   BasicStartupComplete               a value ends start-up with that exit code
//   (the content client's AddAdditionalSchemes)
//   GetSnapshotDataName
//   PreSandboxStartup
//   SandboxInitialized(type)
//   RunProcess(type, params)           an exit code ends the process; the params back run the engine's main
//   ShouldCreateFeatureList(kind), ShouldLockSchemeRegistry(kind)
//   then by process type:
//     main process:  CreateContentBrowserClient, PostEarlyInitialization (a value ends start-up), the stages
//                    of the browser main parts (browser_main_parts.h)
//     renderer:      CreateContentRendererClient
//     utility:       CreateContentUtilityClient
//     gpu-process:   CreateContentGpuClient
//
// The delegate owns the clients it creates; they must live until ContentMain returns.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/content/app/content_main_params.h"

namespace content {

class ContentBrowserClient;
class ContentClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

// Where a start-up question is asked.
enum class InvokedIn { kBrowserProcess, kChildProcess };

class ContentMainDelegate {
 public:
  virtual ~ContentMainDelegate() = default;

  virtual ContentClient* CreateContentClient();

  virtual std::optional<int> BasicStartupComplete();
  // The script engine's start-up snapshot to use instead of the default one; empty for the default.
  virtual std::string_view GetSnapshotDataName() const;
  virtual void PreSandboxStartup() {}
  virtual void SandboxInitialized(const std::string& process_type) {}

  // Runs a process type the embedder handles itself and returns its exit code, or gives `params` back so
  // that the engine runs its own main for the type.
  virtual std::variant<int, ContentMainParams> RunProcess(const std::string& process_type, ContentMainParams params);

  // True: the engine builds the process's feature list from the feature switches. False: the delegate
  // builds its own (the main process's in PostEarlyInitialization).
  virtual bool ShouldCreateFeatureList(InvokedIn invoked_in);
  // True: the scheme lists are fixed once the content client has added its schemes. False: the embedder may
  // add schemes later (SchemeRegistry).
  virtual bool ShouldLockSchemeRegistry(InvokedIn invoked_in);

  // Main process only.
  virtual std::optional<int> PostEarlyInitialization();

  // Null leaves the engine with its defaults (a browser client that adds nothing, no child client).
  virtual ContentBrowserClient* CreateContentBrowserClient();
  virtual ContentRendererClient* CreateContentRendererClient();
  virtual ContentUtilityClient* CreateContentUtilityClient();
  virtual ContentGpuClient* CreateContentGpuClient();
};

}  // namespace content
