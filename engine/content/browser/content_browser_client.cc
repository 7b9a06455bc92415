/*
 * Gives the default answers of three embedder hooks: plain main parts, an unbound loader factory
 * whatever the scheme, and no throttles. Main parts and throttles need their complete types here,
 * since the header only forward-declares them.
 */
#include "engine/content/browser/content_browser_client.h"

#include "engine/content/browser/browser_main_parts.h"
#include "engine/content/browser/navigation_throttle.h"

namespace content {

ContentBrowserClient::ContentBrowserClient() = default;
ContentBrowserClient::~ContentBrowserClient() = default;

std::unique_ptr<BrowserMainParts> ContentBrowserClient::MakeMainParts(const ContentMainParams& params) {
  return std::make_unique<BrowserMainParts>();
}

ipc::PendingRemote<net::UrlLoaderFactory> ContentBrowserClient::CreateNonNetworkNavigationLoaderFactory(
    const std::string& scheme, int frame_tree_node_id) {
  return {};
}

std::vector<std::unique_ptr<NavigationThrottle>> ContentBrowserClient::CreateThrottlesForNavigation(
    NavigationHandle* handle) {
  return {};
}

}  // namespace content
