/*
 * Finds a browser context's download manager, making it on the first call and storing it in the
 * context's user data, so later calls return that same object.
 */
#include "engine/content/browser/download_manager.h"

#include "engine/content/browser/browser_context.h"

namespace content {
namespace {

const int kDownloadManagerKey = 0;

}  // namespace

// static
DownloadManager* DownloadManager::GetForBrowserContext(BrowserContext* context) {
  auto* manager = static_cast<DownloadManager*>(context->GetUserData(&kDownloadManagerKey));
  if (!manager) {
    auto created = std::make_unique<DownloadManager>();
    manager = created.get();
    context->SetUserData(&kDownloadManagerKey, std::move(created));
  }
  return manager;
}

}  // namespace content
