/*
 * Keeps an observer registered with at most one page at a time: Observe swaps the registrations,
 * and the constructor and destructor both go through it.
 */
#include "engine/content/browser/web_contents_observer.h"

#include "engine/content/browser/web_contents_impl.h"

namespace content {

WebContentsObserver::WebContentsObserver(WebContents* web_contents) { Observe(web_contents); }

WebContentsObserver::~WebContentsObserver() { Observe(nullptr); }

void WebContentsObserver::Observe(WebContents* web_contents) {
  // Observing the current page again keeps its registration untouched.
  if (web_contents == web_contents_) return;
  if (web_contents_) static_cast<WebContentsImpl*>(web_contents_)->RemoveObserver(this);
  web_contents_ = web_contents;
  if (web_contents_) static_cast<WebContentsImpl*>(web_contents_)->AddObserver(this);
}

}  // namespace content
