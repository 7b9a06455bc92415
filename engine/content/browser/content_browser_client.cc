#include "engine/content/browser/content_browser_client.h"

#include "engine/content/browser/browser_main_parts.h"

namespace content {

ContentBrowserClient::ContentBrowserClient() = default;
ContentBrowserClient::~ContentBrowserClient() = default;

std::unique_ptr<BrowserMainParts> ContentBrowserClient::MakeMainParts(const ContentMainParams& params) {
  return std::make_unique<BrowserMainParts>();
}

}  // namespace content
