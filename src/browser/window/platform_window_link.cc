/*
 * Ties an engine page to the native window that shows it through a single user-data slot on the
 * page, so finding the window takes nothing but the page.
 */
#include "src/browser/window/platform_window_link.h"

#include <memory>

#include "engine/content/browser/web_contents.h"

namespace browser {
namespace {

// Only the address matters, as the slot's key; the value is never read.
const int kLinkKey = 0;

}  // namespace

// static
void PlatformWindowLink::CreateForWebContents(content::WebContents* web_contents,
                                              base::WeakPtr<PlatformWindow> window) {
  web_contents->SetUserData(&kLinkKey, std::make_unique<PlatformWindowLink>(std::move(window)));
}

// static
void PlatformWindowLink::RemoveFromWebContents(content::WebContents* web_contents) {
  web_contents->RemoveUserData(&kLinkKey);
}

// static
PlatformWindow* PlatformWindowLink::FromWebContents(content::WebContents* web_contents) {
  if (!web_contents) return nullptr;
  // The cast relies on CreateForWebContents alone storing under this file-local key.
  auto* link = static_cast<PlatformWindowLink*>(web_contents->GetUserData(&kLinkKey));
  return link ? link->window_.get() : nullptr;
}

}  // namespace browser
