#pragma once

// The native window that shows an engine page, kept on the page as user data with a weak pointer: the window
// may close while the engine page lives on.
//
//   browser::PlatformWindowLink::CreateForWebContents(web_contents, window->GetWeakPtr());
//   browser::PlatformWindowLink::FromWebContents(web_contents);   // the window, or null
//   browser::PlatformWindowLink::RemoveFromWebContents(web_contents);
//
// Main thread only.

#include <utility>

#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"

namespace content {
class WebContents;
}

namespace browser {

class PlatformWindow;

class PlatformWindowLink : public base::SupportsUserData::Data {
 public:
  // Attaches the link to `web_contents`, replacing one there.
  static void CreateForWebContents(content::WebContents* web_contents, base::WeakPtr<PlatformWindow> window);
  static void RemoveFromWebContents(content::WebContents* web_contents);
  // The linked window while it lives; null without a link, and for a null page.
  static PlatformWindow* FromWebContents(content::WebContents* web_contents);

  explicit PlatformWindowLink(base::WeakPtr<PlatformWindow> window) : window_(std::move(window)) {}

 private:
  base::WeakPtr<PlatformWindow> window_;
};

}  // namespace browser
