/*
 * Default answers for an embedder that overrides nothing: no exit code, so start-up goes on, and
 * null for each client. ContentMain then makes its own content client and RunBrowserMain its own
 * browser client, while child processes run without one.
 */
#include "engine/content/app/content_main_delegate.h"

namespace content {

ContentClient* ContentMainDelegate::CreateContentClient() { return nullptr; }
std::optional<int> ContentMainDelegate::BasicStartupComplete() { return std::nullopt; }
std::string_view ContentMainDelegate::GetSnapshotDataName() const { return {}; }

std::variant<int, ContentMainParams> ContentMainDelegate::RunProcess(const std::string& process_type,
                                                                     ContentMainParams params) {
  // Fills the variant's second alternative, so RunContentMain finds no int in it and goes on to
  // the engine's main.
  return params;
}

bool ContentMainDelegate::ShouldCreateFeatureList(InvokedIn invoked_in) { return true; }
bool ContentMainDelegate::ShouldLockSchemeRegistry(InvokedIn invoked_in) { return true; }
std::optional<int> ContentMainDelegate::PostEarlyInitialization() { return std::nullopt; }

ContentBrowserClient* ContentMainDelegate::CreateContentBrowserClient() { return nullptr; }
ContentRendererClient* ContentMainDelegate::CreateContentRendererClient() { return nullptr; }
ContentUtilityClient* ContentMainDelegate::CreateContentUtilityClient() { return nullptr; }
ContentGpuClient* ContentMainDelegate::CreateContentGpuClient() { return nullptr; }

}  // namespace content
