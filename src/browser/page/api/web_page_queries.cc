// What a page answers about itself: its renderer, its document, its loading.

#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/navigation_entry.h"
#include "engine/content/browser/render_process_host.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/session/api/session.h"

namespace api {

// Answers questions scripts ask about a page by reading the engine's web contents on each call,
// with no copy kept here. Once the contents are gone, the simple getters fall back to 0, an empty
// string or false. The preload list joins two sources, the page's session and its own preferences.
int32_t WebPage::GetProcessId() {
  content::RenderProcessHost* process = web_contents() ? web_contents()->GetPrimaryMainFrameProcess() : nullptr;
  return process ? process->GetID() : 0;
}

int32_t WebPage::GetOsProcessId() {
  content::RenderProcessHost* process = web_contents() ? web_contents()->GetPrimaryMainFrameProcess() : nullptr;
  // The operating system's id of the process, where GetProcessId gives the engine's own number for
  // it.
  return process ? static_cast<int32_t>(process->GetPid()) : 0;
}

// The last committed URL: a navigation still under way does not show here until it commits.
std::string WebPage::GetUrl() { return web_contents() ? web_contents()->GetLastCommittedURL().spec() : std::string(); }

std::u16string WebPage::GetTitle() { return web_contents() ? web_contents()->GetTitle() : std::u16string(); }

bool WebPage::IsLoading() { return web_contents() && web_contents()->IsLoading(); }

bool WebPage::IsLoadingMainFrame() {
  // The main frame loads while a navigation of it is pending.
  return web_contents() && web_contents()->IsLoading() && web_contents()->GetController().GetPendingEntry();
}

bool WebPage::IsWaitingForResponse() { return web_contents() && web_contents()->IsWaitingForResponse(); }

void WebPage::Stop() {
  if (web_contents()) web_contents()->Stop();
}

v8::Local<v8::Value> WebPage::GetLastWebPreferences(v8::Isolate* isolate) {
  browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(web_contents());
  if (!preferences) return v8::Null(isolate);
  return binding::ConvertToScript(isolate, preferences->last_renderer_dictionary());
}

std::vector<base::FilePath> WebPage::GetPreloadPaths() {
  std::vector<base::FilePath> paths;
  // Holds the local handle that session_.Get makes below.
  v8::HandleScope handles(isolate_);
  Session* session = nullptr;
  if (!session_.IsEmpty() && gin::ConvertFromV8(isolate_, session_.Get(isolate_), &session) && session) {
    // This assignment replaces the whole list, so it must come before the push_back. Session paths
    // a and b with page path c give a, b, c; duplicates are kept.
    paths = session->GetValidPreloads();
  }
  if (browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(web_contents())) {
    if (preferences->preload_path()) paths.push_back(*preferences->preload_path());
  }
  return paths;
}

}  // namespace api
