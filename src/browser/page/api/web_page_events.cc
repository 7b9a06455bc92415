// The engine's notices about a page as the page's events: loading, navigation, documents, titles, the
// renderer's end.
//
// A listener may destroy the page inside any event (a page of an embedded view, or any page during the
// application's shut-down, goes at once): every further event of a sequence first checks that the page is
// still there.

#include <string>

#include "engine/base/files/file_path.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/browser/navigation_entry.h"
#include "engine/content/browser/navigation_handle.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/common/page_transition.h"
#include "engine/net/file_url.h"
#include "engine/net/net_errors.h"
#include "src/binding/dictionary.h"
#include "src/binding/process_exit_status_converter.h"
#include "src/browser/page/api/frame_handle.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/page_preferences.h"
#include "src/runtime/process_warning.h"

namespace api {
namespace {

// Turns the engine's callbacks about loading, navigation, titles and the renderer's end into
// script events on the page. Values are copied out of the engine's handles and frames before an
// event is emitted, because a listener can run script that destroys them or the page; a weak
// pointer taken beforehand then tells whether to go on. Frames are named to script by a process id
// and a routing id, both -1 when there is no frame. TitleWasSet serves both the engine's title
// notice and history navigations, which call it from DidFinishNavigation.
struct FrameIds {
  int32_t process_id = -1;
  int32_t routing_id = -1;
};

// A frame without a process keeps its routing id and gets -1 for the process.
FrameIds IdsOf(content::RenderFrameHost* frame) {
  if (!frame) return {};
  return {frame->GetProcess() ? frame->GetProcess()->GetID() : -1, frame->GetRoutingID()};
}

// "HTTP/1.1 404 Not Found" -> "Not Found".
std::string StatusText(const std::string& status_line) {
  // With "HTTP/1.1 404 Not Found" the first space is at 8 and the second at 12, so the text starts
  // at 13. A line with no second space, such as "HTTP/1.1 200", gives an empty text.
  const size_t code = status_line.find(' ');
  if (code == std::string::npos) return {};
  const size_t text = status_line.find(' ', code + 1);
  return text == std::string::npos ? std::string() : status_line.substr(text + 1);
}

// The history qualifier of a load that the title follows.
constexpr uint32_t kForwardBackQualifier = 0x01000000;

}  // namespace

// static
std::string WebPage::ErrorDescription(int error_code) {
  // "net::ERR_FAILED" becomes "ERR_FAILED"; a text without the prefix is returned unchanged.
  std::string text = net::ErrorToString(error_code);
  constexpr std::string_view kPrefix = "net::";
  if (std::string_view(text).starts_with(kPrefix)) text.erase(0, kPrefix.size());
  return text;
}

// Sends the details twice, as keys of the event object and as positional arguments after it.
// Returns whether a listener prevented the event, and false when the event could not be made; the
// start and redirect callers here do not use the result.
bool WebPage::EmitNavigationEvent(std::string_view name, content::NavigationHandle* handle) {
  const bool is_main_frame = handle->IsInMainFrame();
  // Looked up by frame tree node because a navigation that has not committed has no final frame
  // host yet. The frame may be missing, which makes both ids -1.
  content::RenderFrameHost* frame =
      web_contents() ? web_contents()->UnsafeFindFrameByFrameTreeNodeId(handle->GetFrameTreeNodeId()) : nullptr;
  const FrameIds ids = IdsOf(frame);
  const bool is_same_document = handle->IsSameDocument();
  const std::string url = handle->GetURL().spec();

  // The scope must be open before the event object is created, since making script objects needs
  // an entered context.
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return false;
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(isolate_);
  if (event.IsEmpty()) return false;
  binding::Dictionary details(isolate_, event.ToV8().As<v8::Object>());
  details.Set(page_events::kNavigationUrlKey, url);
  details.Set(page_events::kNavigationSameDocumentKey, is_same_document);
  details.Set(page_events::kNavigationMainFrameKey, is_main_frame);
  binding::EmitEvent(isolate_, scope.wrapper(), name, event.ToV8(), url, is_same_document, is_main_frame,
                     ids.process_id, ids.routing_id);
  return event->IsDefaultPrevented();
}

void WebPage::DidStartLoading() { Emit(page_events::kDidStartLoading); }

void WebPage::DidStopLoading() {
  // A page that asked to hear its preferred size has its renderer report it once its load is done.
  browser::PagePreferences* preferences =
      web_contents() ? browser::PagePreferences::FromWebContents(web_contents()) : nullptr;
  // The view can be missing even when the mode is on, hence the second test.
  if (preferences && preferences->preferred_size_mode()) {
    if (content::RenderViewHost* view = web_contents()->GetRenderViewHost()) view->EnablePreferredSizeMode();
  }
  Emit(page_events::kDidStopLoading);
}

void WebPage::DidStartNavigation(content::NavigationHandle* handle) {
  EmitNavigationEvent(page_events::kDidStartNavigation, handle);
}

void WebPage::DidRedirectNavigation(content::NavigationHandle* handle) {
  EmitNavigationEvent(page_events::kDidRedirectNavigation, handle);
}

void WebPage::DidFinishNavigation(content::NavigationHandle* handle) {
  // A navigation that ended without committing, such as a download, emits nothing from here.
  if (!handle->HasCommitted()) return;
  // Taken before the first event, as this object may be gone when Emit returns.
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  const bool is_main_frame = handle->IsInMainFrame();
  const FrameIds ids = IdsOf(handle->GetRenderFrameHost());
  const std::string url = handle->GetURL().spec();

  if (handle->IsErrorPage()) {
    const int32_t code = handle->GetNetErrorCode();
    const std::string description = ErrorDescription(code);
    Emit(page_events::kDidFailProvisionalLoad, code, description, url, is_main_frame, ids.process_id, ids.routing_id);
    // An aborted load is reported only as a provisional failure, with no warning and no
    // did-fail-load. Other codes go on to both, as long as the page is still there.
    if (code == net::ERR_ABORTED || !alive) return;
    EmitLoadWarning(url, description);
    if (!alive) return;
    Emit(page_events::kDidFailLoad, code, description, url, is_main_frame, ids.process_id, ids.routing_id);
    return;
  }
  if (handle->IsSameDocument()) {
    Emit(page_events::kDidNavigateInPage, url, is_main_frame, ids.process_id, ids.routing_id);
  } else {
    const net::HttpResponseHeaders* headers = handle->GetResponseHeaders();
    // Without response headers, the code is -1 and the status text empty.
    const int32_t code = headers ? headers->response_code() : -1;
    const std::string status = headers ? StatusText(headers->status_line()) : std::string();
    Emit(page_events::kDidFrameNavigate, url, code, status, is_main_frame, ids.process_id, ids.routing_id);
    if (!alive) return;
    if (is_main_frame) Emit(page_events::kDidNavigate, url, code, status);
    if (!alive) return;
    // Sent for subframes as well as the main frame, unlike did-navigate above.
    if (type_ == PageType::kWebView) Emit(page_events::kLoadCommit, url, is_main_frame);
    if (!alive) return;
  }
  content::NavigationEntry* entry = handle->GetNavigationEntry();
  // Going back or forward can return to an entry that already has its title, so the title is
  // announced from the entry here. The test is on a single bit: a transition of 0x01000001 passes,
  // 0x00000001 does not.
  if (entry && (static_cast<uint32_t>(entry->GetTransitionType()) & kForwardBackQualifier)) TitleWasSet(entry);
}

// Raises a Node.js process warning, which needs the environment of the page's script context;
// without one the warning is dropped.
void WebPage::EmitLoadWarning(const std::string& url, const std::string& description) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  node::Environment* environment = node::GetCurrentEnvironment(scope.context());
  if (!environment) return;
  runtime::EmitProcessWarning(
      environment,
      std::string(page_events::kLoadFailureWarningLeadIn) + url + page_events::kLoadFailureWarningMiddle + description,
      page_events::kLoadFailureWarningType);
}

void WebPage::DOMContentLoaded(content::RenderFrameHost* frame) {
  // The frame's handle hears of it first, for every frame.
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  if (FrameHandle* handle = FrameHandle::FromRenderFrameHost(frame)) handle->DOMContentLoaded();
  // Only a frame without a parent, the main frame, gives dom-ready. The alive test comes first
  // because the handle's listeners may have ended the page, and the frame with it.
  if (alive && !frame->GetParent()) Emit(page_events::kDomReady);
}

void WebPage::DidFinishLoad(content::RenderFrameHost* frame, const net::Url& /*validated_url*/) {
  // Read before the first event, since the frame may not outlive the listeners.
  const bool is_main_frame = !frame->GetParent();
  const FrameIds ids = IdsOf(frame);
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  Emit(page_events::kDidFrameFinishLoad, is_main_frame, ids.process_id, ids.routing_id);
  if (is_main_frame && alive) Emit(page_events::kDidFinishLoad);
}

// Unlike the did-fail-load sent from DidFinishNavigation, this one carries an empty description,
// so listeners have to go by the error code.
void WebPage::DidFailLoad(content::RenderFrameHost* frame, const net::Url& validated_url, int error_code) {
  const FrameIds ids = IdsOf(frame);
  Emit(page_events::kDidFailLoad, static_cast<int32_t>(error_code), std::string(), validated_url.spec(),
       !frame->GetParent(), ids.process_id, ids.routing_id);
}

// A null entry takes the title from the web contents and still counts as explicit.
void WebPage::TitleWasSet(content::NavigationEntry* entry) {
  std::u16string title;
  bool explicit_set = true;
  if (entry) {
    title = entry->GetTitle();
    base::FilePath path;
    // An untitled local file is shown by its file name: a path ending in "/docs/report.html" gives
    // "report.html", with explicit_set false to mark the title as made up.
    if (title.empty() && entry->GetURL().scheme() == "file" && net::FileUrlToFilePath(entry->GetURL(), &path)) {
      title = base::UTF8ToUTF16(path.BaseName().value());
      explicit_set = false;
    }
  } else if (web_contents()) {
    title = web_contents()->GetTitle();
  }
  // The windows first: a window's title event comes before the page's.
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  for (WebPageObserver& observer : observers_) {
    observer.OnPageTitleUpdated(title, explicit_set);
    // Must return at once, as observers_ belongs to the page and stepping the loop would touch
    // freed memory.
    if (!alive) return;
  }
  Emit(page_events::kPageTitleUpdated, title, explicit_set);
}

// The scope is opened here because the details object is built before Emit is called. The exit
// code is 0 when there are no web contents to ask.
void WebPage::PrimaryMainFrameRenderProcessGone(base::TerminationStatus status) {
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  binding::Dictionary details = binding::Dictionary::CreateEmpty(isolate_);
  details.Set(page_events::kProcessGoneReasonKey, status);
  details.Set(page_events::kProcessGoneExitCodeKey,
              static_cast<int32_t>(web_contents() ? web_contents()->GetCrashedErrorCode() : 0));
  Emit(page_events::kRenderProcessGone, details.GetHandle());
}

}  // namespace api
