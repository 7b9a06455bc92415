// What the engine asks of a page: new windows (the window-open event, the question before the engine makes
// the page, the page made), closing, keys on their way to the document, and what a document offers to share
// (full screen and input locks: web_page_fullscreen.cc).

#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/navigation_entry.h"
#include "engine/content/browser/render_frame_host.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/input_event_converter.h"
#include "src/binding/upload_body_converter.h"
#include "src/browser/page/api/page_enum_converters.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/api/web_page_observer.h"
#include "src/browser/page/new_window_request_info.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/window/platform_window.h"

namespace api {

// Carries the engine's requests about a page to script listeners and acts on their answer, where a
// true result from Emit means a listener took the matter over. A new window passes through three
// calls in order: IsWebContentsCreationOverridden asks and stores the request, WebContentsCreated
// moves it onto the new contents together with the child's preferences, and AddNewContents wraps
// those contents and announces them. Listeners may destroy the page while an event runs, so code
// that touches members after Emit checks a weak pointer first.
void WebPage::EmitNewWindowRequest(const std::string& url, const std::string& frame_name,
                                   content::WindowOpenDisposition disposition, const std::string& features,
                                   const content::Referrer& referrer,
                                   const scoped_refptr<net::ResourceRequestBody>& body) {
  // The answer is not read here: OpenURLFromTab returns null for such a request whatever the
  // listeners do.
  Emit(page_events::kWindowOpen, url, frame_name, disposition, features, referrer, body);
}

// Keeps the preferences for the next page this one opens. A second call before that page is made
// replaces the first. A listener of the will-create event can still call this in time, because
// WebContentsCreated reads the value after that event.
void WebPage::SetNextChildPreferences(binding::Dictionary preferences) {
  next_child_preferences_.Reset(isolate_, preferences.GetHandle());
}

// Only a request for the current tab navigates here. Any other disposition becomes a window-open
// event, with empty frame name and features because the parameters carry none, and null tells the
// engine that no contents took the load.
content::WebContents* WebPage::OpenURLFromTab(content::WebContents* source, const content::OpenURLParams& params) {
  if (params.disposition != content::WindowOpenDisposition::kCurrentTab) {
    EmitNewWindowRequest(params.url.spec(), std::string(), params.disposition, std::string(), params.referrer,
                         params.post_data);
    return nullptr;
  }
  if (!web_contents()) return nullptr;
  content::NavigationController::LoadURLParams load(params.url);
  load.referrer = params.referrer;
  load.is_renderer_initiated = params.is_renderer_initiated;
  // A body turns the load into a POST, so type and data are set together; without a body the load
  // type keeps its default.
  if (params.post_data) {
    load.load_type = content::NavigationController::LOAD_TYPE_HTTP_POST;
    load.post_data = params.post_data;
  }
  web_contents()->GetController().LoadURLWithParams(load);
  return web_contents();
}

bool WebPage::IsWebContentsCreationOverridden(content::RenderFrameHost* /*opener*/, const net::Url& target_url,
                                              const std::string& frame_name, const content::WindowFeatures& features,
                                              content::WindowOpenDisposition disposition,
                                              const content::Referrer& referrer,
                                              const scoped_refptr<net::ResourceRequestBody>& body) {
  // Drops what an earlier request left behind if its contents were never created, so its referrer,
  // features and body cannot reach this window.
  pending_window_request_.reset();
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  if (Emit(page_events::kWillCreateWindow, target_url.spec(), frame_name, features.raw_features, disposition, referrer,
           body)) {
    // True tells the engine to make no page. Nothing is stored in that case, and the preferences
    // set for the next child stay in place.
    return true;
  }
  // A listener that destroyed the page answered for it: no page.
  if (!alive) return true;
  // The engine's later WebContentsCreated call brings only the URL and the frame name, so the
  // referrer, features and body wait here for it.
  pending_window_request_ = std::make_unique<PendingWindowRequest>(
      PendingWindowRequest{target_url, frame_name, referrer, features.raw_features, body});
  return false;
}

void WebPage::WebContentsCreated(content::WebContents* /*source*/, content::RenderFrameHost* /*opener*/,
                                 const std::string& frame_name, const net::Url& target_url,
                                 content::WebContents* new_contents) {
  browser::NewWindowRequestInfo* info = browser::NewWindowRequestInfo::GetOrCreate(new_contents);
  info->target_url = target_url;
  info->frame_name = frame_name;
  // Without a stored request, only the URL and frame name are filled in. Resetting after the copy
  // makes each request serve a single page.
  if (pending_window_request_) {
    info->referrer = pending_window_request_->referrer;
    info->raw_features = pending_window_request_->raw_features;
    info->body = pending_window_request_->body;
    pending_window_request_.reset();
  }
  // The stored preferences serve this one page.
  binding::Locker locker(isolate_);
  v8::HandleScope handles(isolate_);
  binding::Dictionary preferences = binding::Dictionary::CreateEmpty(isolate_);
  if (!next_child_preferences_.IsEmpty()) {
    // The local handle is taken before the stored one is reset, and it keeps the object alive
    // until this scope ends.
    preferences = binding::Dictionary(isolate_, next_child_preferences_.Get(isolate_));
    next_child_preferences_.Reset();
  }
  // Runs even when no preferences were set, in which case the new page gets an empty dictionary.
  browser::PagePreferences::CreateFor(new_contents, preferences);
}

void WebPage::AddNewContents(content::WebContents* /*source*/, std::unique_ptr<content::WebContents> new_contents,
                             const net::Url& target_url, content::WindowOpenDisposition disposition,
                             const content::WindowFeatures& features, bool user_gesture, bool* was_blocked) {
  // The details are copied out because new_contents, which the info is attached to, is moved into
  // the wrapper below, and the event still needs them afterwards.
  browser::NewWindowRequestInfo request;
  if (browser::NewWindowRequestInfo* info = browser::NewWindowRequestInfo::FromWebContents(new_contents.get())) {
    request.target_url = info->target_url;
    request.frame_name = info->frame_name;
    request.referrer = info->referrer;
    request.raw_features = info->raw_features;
    request.body = info->body;
  } else {
    request.target_url = target_url;
  }
  binding::WrapperContextScope opener_scope(isolate_, this);
  if (!opener_scope.entered()) {
    *was_blocked = true;
    return;
  }
  // Ownership of the contents passes to the new page here. If no page results, the window is
  // reported as blocked.
  auto [wrapper, page] = CreateFromNewContents(isolate_, std::move(new_contents), PageType::kWindow);
  if (!page) {
    *was_blocked = true;
    return;
  }
  // Taken before the event because a listener may itself destroy the new page; the test after Emit
  // then skips a second Destroy.
  base::WeakPtr<WebPage> new_page = page->GetWeakPtr();
  const gfx::Rect& bounds = features.bounds;
  if (Emit(page_events::kDidCreateWindow, wrapper, disposition, user_gesture, bounds.x(), bounds.y(), bounds.width(),
           bounds.height(), request.target_url.spec(), request.frame_name, request.referrer, request.raw_features,
           request.body) &&
      new_page) {
    new_page->Destroy();
  }
}

void WebPage::SetContentsBounds(content::WebContents* /*source*/, const gfx::Rect& bounds) {
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  // Emit must run before the alive test, since a listener can destroy this page and the observer
  // list with it. A listener that handles the event keeps the observers from hearing of the
  // bounds.
  if (Emit(page_events::kContentBoundsUpdated, bounds) || !alive) return;
  for (WebPageObserver& observer : observers_) observer.OnSetContentBounds(bounds);
}

gfx::Rect WebPage::GetContentsBounds(content::WebContents* /*source*/) {
  // A page without an owner window reports an empty rectangle.
  return owner_window_ ? owner_window_->GetBounds() : gfx::Rect();
}

void WebPage::ActivateContents(content::WebContents* /*contents*/) {
  for (WebPageObserver& observer : observers_) observer.OnActivateContents();
}

void WebPage::RendererUnresponsive(content::WebContents* /*source*/, content::RenderWidgetHost* /*widget*/) {
  Emit(page_events::kUnresponsive);
}

void WebPage::RendererResponsive(content::WebContents* /*source*/, content::RenderWidgetHost* /*widget*/) {
  Emit(page_events::kResponsive);
}

content::KeyboardEventProcessingResult WebPage::PreHandleKeyboardEvent(content::WebContents* /*source*/,
                                                                       const content::NativeKeyboardEvent& event) {
  using Result = content::KeyboardEventProcessingResult;
  // Escape ends a full screen or a pointer lock before anyone else sees it.
  if (exclusive_access_manager_.HandleUserKeyEvent(event)) return Result::kHandled;
  // Only raw key-down and key-up events go to listeners. The character event between them is
  // passed on unreported, so typing one letter gives two reports, not three.
  if (event.type != content::InputEvent::kRawKeyDown && event.type != content::InputEvent::kKeyUp) {
    return Result::kNotHandled;
  }
  // The event is const and the engine goes on using it, so the type is changed on a copy.
  content::NativeKeyboardEvent reported = event;
  // Listeners hear a key going down as one event, whatever its kind.
  if (reported.type == content::InputEvent::kRawKeyDown) reported.type = content::InputEvent::kKeyDown;
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return Result::kNotHandled;
  // The reference to the base type makes the converter for plain keyboard events the one that is
  // chosen.
  const content::KeyboardEvent& keyboard = reported;
  return Emit(page_events::kBeforeInputEvent, binding::ConvertToScript(isolate_, keyboard)) ? Result::kHandled
                                                                                            : Result::kNotHandled;
}

bool WebPage::HandleKeyboardEvent(content::WebContents* source, const content::NativeKeyboardEvent& event) {
  // Keys the document left run the owner window's menu item with that accelerator, unless the page's
  // preferences keep them from the window.
  if (event.type != content::InputEvent::kRawKeyDown && event.type != content::InputEvent::kKeyDown) return false;
  browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(source);
  // False leaves the key unhandled. Key-up events have already returned above, so one press and
  // release cannot run a menu item twice.
  if ((preferences && preferences->ignore_menu_shortcuts()) || !owner_window_) return false;
  const ui::Accelerator accelerator(static_cast<ui::KeyboardCode>(event.windows_key_code),
                                    content::InputEvent::KeyboardFlagsOf(event.modifiers));
  return owner_window_->HandleMenuShortcut(accelerator);
}

void WebPage::FindReply(content::WebContents* /*source*/, int request_id, int number_of_matches,
                        const gfx::Rect& selection_rect, int active_match_ordinal, bool final_update) {
  // Interim counts are dropped. Replies of 3, then 7, then a final 7 give one event with 7
  // matches, which is why the final-update key below is the constant true.
  if (!final_update) return;
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate_);
  result.Set(page_events::kFindRequestIdKey, static_cast<int32_t>(request_id));
  result.Set(page_events::kFindMatchesKey, static_cast<int32_t>(number_of_matches));
  result.Set(page_events::kFindSelectionAreaKey, selection_rect);
  result.Set(page_events::kFindActiveMatchOrdinalKey, static_cast<int32_t>(active_match_ordinal));
  result.Set(page_events::kFindFinalUpdateKey, true);
  Emit(page_events::kFoundInPage, result.GetHandle());
}

void WebPage::RequestShare(content::WebContents* /*source*/, const content::ShareRequest& /*request*/,
                           base::OnceCallback<void(bool)> callback) {
  // Sharing is declined at once; running the callback keeps the requester from waiting for an
  // answer.
  std::move(callback).Run(false);
}

void WebPage::NavigationEntryCommitted(const content::LoadCommittedDetails& details) {
  // The event reads its URL from the entry, so a commit without one is not reported.
  if (!details.entry) return;
  Emit(page_events::kNavigationEntryCommitted, details.entry->GetURL().spec(), details.is_main_frame,
       details.is_same_document);
}

}  // namespace api
