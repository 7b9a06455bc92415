// Loading URLs into a page and moving through its history.

#include <memory>
#include <string>

#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/navigation_entry.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/common/page_transition.h"
#include "engine/net/net_errors.h"
#include "src/binding/call_arguments.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/dictionary.h"
#include "src/binding/string_map_converter.h"
#include "src/binding/upload_body_converter.h"
#include "src/binding/url_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"

namespace api {
namespace {

// The longest URL spec a page loads, in characters.
constexpr size_t kMaxUrlSpecLength = 2 * 1024 * 1024;

// A typed load from the address bar.
constexpr content::PageTransition kLoadTransition =
    static_cast<content::PageTransition>(content::kPageTransitionTyped | content::kPageTransitionFromAddressBar);

// The network traffic annotation of the downloads scripts start.
constexpr int32_t kDownloadTrafficAnnotation = 77012883;

}  // namespace

// Starts a download in the page's browser context, on behalf of its main frame. The options are
// read before the page is checked, so bad headers throw even when the page has no contents.
void WebPage::DownloadUrl(const std::string& url, binding::CallArguments* args) {
  // Ordered by name: the headers go out in the byte order of their names.
  binding::StringMap headers;
  // Options that are missing or not an object count as none given.
  v8::Local<v8::Value> options_value = args->PeekNext();
  if (!options_value.IsEmpty() && options_value->IsObject()) {
    binding::Dictionary options(args->isolate(), options_value.As<v8::Object>());
    v8::Local<v8::Value> headers_value;
    // Absent headers are fine. Headers that are present but do not convert stop the download
    // before anything has started.
    if (options.Get(kDownloadHeadersOption, &headers_value) &&
        !binding::ConvertFromScript(args->isolate(), headers_value, &headers)) {
      args->ThrowErrorMessage(kBadDownloadHeadersMessage);
      return;
    }
  }
  if (!web_contents()) return;
  content::RenderFrameHost* main_frame = web_contents()->GetPrimaryMainFrame();
  content::RenderProcessHost* process = main_frame ? main_frame->GetProcess() : nullptr;
  // Both ids fall back to 0 when there is no main frame, and the process id also when the frame
  // has no process.
  auto parameters = std::make_unique<content::DownloadUrlParameters>(net::Url(url), process ? process->GetID() : 0,
                                                                     main_frame ? main_frame->GetRoutingID() : 0,
                                                                     kDownloadTrafficAnnotation);
  for (const auto& [name, value] : headers) parameters->add_request_header(name, value);
  content::DownloadManager::GetForBrowserContext(web_contents()->GetBrowserContext())
      ->DownloadUrl(std::move(parameters));
}

// Tells scripts about a load that LoadUrl refuses by itself, before the engine has been given
// anything to load. Returns what Emit returns.
bool WebPage::EmitLoadFailure(int32_t error_code, const std::string& url) {
  return Emit(page_events::kDidFailLoad, error_code, ErrorDescription(error_code), url, true);
}

// Checks the URL, gathers the options into the load's parameters, and hands them to the controller
// last. Refusals are reported as load failure events, not as exceptions.
void WebPage::LoadUrl(const std::string& url_text, binding::Dictionary options) {
  net::Url url(url_text);
  // The limit applies to the parsed spec, which can be longer than the text given, as when
  // characters are escaped. A spec of exactly 2,097,152 characters passes and one more fails. The
  // event carries the caller's text, since an invalid URL may have no usable spec.
  if (!url.is_valid() || url.spec().size() > kMaxUrlSpecLength) {
    EmitLoadFailure(net::ERR_INVALID_URL, url_text);
    return;
  }
  // Placed after the URL check, so a page without contents still reports a bad URL but ignores a
  // good one silently.
  if (!web_contents()) return;
  content::NavigationController::LoadURLParams params(url);

  v8::Local<v8::Value> referrer;
  if (options.Get(kLoadReferrerOption, &referrer)) {
    std::string referrer_url;
    // The referrer may be a full record or just a URL string. The record is tried first, and a
    // string gets the default policy. A value that is neither does not stop the load.
    if (!binding::ConvertFromScript(options.isolate(), referrer, &params.referrer) &&
        binding::ConvertFromScript(options.isolate(), referrer, &referrer_url)) {
      params.referrer = content::Referrer{net::Url(referrer_url), content::ReferrerPolicy::kDefault};
    }
  }
  std::string user_agent;
  // The user agent is set on the page and not in this load's parameters. It happens before the
  // check for a running navigation, so a load refused there has already changed it.
  if (options.Get(kLoadUserAgentOption, &user_agent)) SetUserAgent(user_agent);
  options.Get(kLoadExtraHeadersOption, &params.extra_headers);
  // The presence of a convertible body is what makes the load a POST; there is no separate option
  // for the method.
  if (options.Get(kLoadPostDataOption, &params.post_data)) {
    params.load_type = content::NavigationController::LOAD_TYPE_HTTP_POST;
  }
  net::Url base_url;
  // Read after the post data, so with both options given the data load type replaces the POST
  // type. An invalid base URL is ignored and leaves the type as it was.
  if (options.Get(kLoadBaseUrlForDataOption, &base_url) && base_url.is_valid()) {
    params.base_url_for_data_url = base_url;
    params.load_type = content::NavigationController::LOAD_TYPE_DATA;
  }
  // The engine has no cache to bypass; the option is read for its place in the order.
  bool bypass_cache = false;
  options.Get(kLoadBypassCacheOption, &bypass_cache);

  base::WeakPtr<WebPage> alive = GetWeakPtr();
  params.transition_type = kLoadTransition;
  // Set on each load, also when this call named no user agent, so that an override set on the page
  // earlier still applies.
  params.override_user_agent = content::NavigationController::UA_OVERRIDE_TRUE;
  content::NavigationController& controller = web_contents()->GetController();
  // Starting a load while the controller is inside a navigation would re-enter it, so the request
  // is refused and reported as failed.
  if (controller.in_navigation()) {
    EmitLoadFailure(net::ERR_FAILED, url_text);
    return;
  }
  // Entries that never committed are dropped first, so that the new load does not start with a
  // stale pending entry in the history.
  controller.DiscardNonCommittedEntries();
  controller.LoadURLWithParams(params);
  // Listeners of the load's first events may have destroyed the page; nothing more is done either way.
  (void)alive;
}

void WebPage::Reload() {
  if (web_contents()) web_contents()->GetController().Reload(content::ReloadType::kNormal, true);
}

void WebPage::ReloadIgnoringCache() {
  if (web_contents()) web_contents()->GetController().Reload(content::ReloadType::kBypassingCache, true);
}

bool WebPage::CanGoBack() { return web_contents() && web_contents()->GetController().CanGoBack(); }

// CanGoBack is false without contents, so it also guards the use of web_contents() here. The other
// moves through history lean on their own checks in the same way.
void WebPage::GoBack() {
  if (CanGoBack()) web_contents()->GetController().GoBack();
}

bool WebPage::CanGoForward() { return web_contents() && web_contents()->GetController().CanGoForward(); }

void WebPage::GoForward() {
  if (CanGoForward()) web_contents()->GetController().GoForward();
}

bool WebPage::CanGoToOffset(int32_t offset) {
  return web_contents() && web_contents()->GetController().CanGoToOffset(offset);
}

// An offset counts from the current entry. With three entries and the last one current, -2 leads
// to the first, while 1 is out of range and does nothing.
void WebPage::GoToOffset(int32_t offset) {
  if (CanGoToOffset(offset)) web_contents()->GetController().GoToOffset(offset);
}

// Valid indexes run from 0 to one less than the entry count: with three entries 2 passes and 3
// does not. An empty history accepts none.
bool WebPage::CanGoToIndex(int32_t index) {
  return web_contents() && index >= 0 && index < web_contents()->GetController().GetEntryCount();
}

void WebPage::GoToIndex(int32_t index) {
  if (CanGoToIndex(index)) web_contents()->GetController().GoToIndex(index);
}

// A page without contents gives -1, because 0 would name a real entry.
int32_t WebPage::GetActiveIndex() {
  return web_contents() ? web_contents()->GetController().GetCurrentEntryIndex() : -1;
}

int32_t WebPage::GetHistoryLength() { return web_contents() ? web_contents()->GetController().GetEntryCount() : 0; }

// Only a negative index is turned away here. One past the end relies on the controller returning
// no entry, and scripts then get null instead of an exception.
v8::Local<v8::Value> WebPage::GetHistoryEntryAtIndex(v8::Isolate* isolate, int32_t index) {
  content::NavigationEntry* entry =
      web_contents() && index >= 0 ? web_contents()->GetController().GetEntryAtIndex(index) : nullptr;
  if (!entry) return v8::Null(isolate);
  binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
  record.Set(kHistoryEntryUrlKey, entry->GetURL().spec());
  record.Set(kHistoryEntryTitleKey, entry->GetTitle());
  return record.GetHandle();
}

// Keeps the last committed entry and drops the others. When the controller says it cannot prune,
// the history stays as it is and the caller is not told.
void WebPage::ClearHistory() {
  if (!web_contents()) return;
  content::NavigationController& controller = web_contents()->GetController();
  if (controller.CanPruneAllButLastCommitted()) controller.PruneAllButLastCommitted();
}

}  // namespace api
