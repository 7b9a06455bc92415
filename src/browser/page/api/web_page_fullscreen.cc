// What a page's documents ask beyond loading: full screen (the page's own state and its owner window's), the
// pointer and keyboard locks, and cameras and microphones. The page's permission helper answers each request
// later; the answer reaches the page only while it lives. The engine keeps the devices granted in the record
// the page stores on its engine page.
//
// The owner window's transition state and kind read as follows: a request goes on only when the page is not
// full screen already and no change of full screen is under way that the page itself asked for (the window's
// state is none, or the change under way is the window's own).

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/media_stream_record.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/permissions/permission_helper.h"

namespace api {
namespace {

using TransitionState = browser::PlatformWindow::FullScreenTransitionState;
using TransitionKind = browser::PlatformWindow::FullScreenTransitionKind;

// Whether a change of full screen the page asked for is under way in `window`.
bool PageTransitionUnderWay(const browser::PlatformWindow& window) {
  return window.fullscreen_transition_state() != TransitionState::kNone &&
         window.fullscreen_transition_kind() == TransitionKind::kPage;
}

}  // namespace

void WebPage::EnterFullscreenModeForTab(content::RenderFrameHost* requesting_frame,
                                        const content::FullscreenOptions& options) {
  content::WebContents* contents = content::WebContents::FromRenderFrameHost(requesting_frame);
  WebPage* page = FromEngineContents(contents);
  if (!page) return;
  browser::PermissionHelper::GetOrCreate(contents)->RequestPermissionType42(
      requesting_frame,
      base::BindOnce(&WebPage::OnFullscreenPermission, page->GetWeakPtr(), requesting_frame->GetGlobalId(), options));
}

void WebPage::OnFullscreenPermission(content::GlobalRenderFrameHostId frame_id, content::FullscreenOptions options,
                                     bool granted) {
  if (!granted || !owner_window_ || !web_contents()) return;
  if (IsFullscreenForTabOrPending(web_contents())) return;
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(frame_id);
  // The frame that asked went meanwhile, or belongs to another page now.
  if (!frame || content::WebContents::FromRenderFrameHost(frame) != web_contents()) return;
  owner_window_->set_fullscreen_transition_kind(TransitionKind::kPage);
  exclusive_access_manager_.fullscreen_controller().EnterFullscreenModeForTab(frame, options);
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  SetHtmlApiFullscreen(true);
  if (alive && fullscreen_entered_in_fullscreen_window_) ResendVisualProperties();
}

void WebPage::ExitFullscreenModeForTab(content::WebContents* contents) {
  if (!owner_window_) return;
  exclusive_access_manager_.fullscreen_controller().ExitFullscreenModeForTab(contents);
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  SetHtmlApiFullscreen(false);
  if (alive && fullscreen_entered_in_fullscreen_window_) ResendVisualProperties();
}

bool WebPage::IsFullscreenForTabOrPending(const content::WebContents* /*contents*/) {
  if (html_fullscreen_) return true;
  return owner_window_ && PageTransitionUnderWay(*owner_window_);
}

bool WebPage::IsFullscreenForTabContent() {
  if (!owner_window_) return false;
  return owner_window_->IsFullScreen() || html_fullscreen_;
}

void WebPage::SetHtmlApiFullscreen(bool enter) {
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  // Without a window there is no window to change: the page's own state is all there is.
  if (!owner_window_) return SetHtmlFullScreen(enter);
  if (enter && owner_window_->IsFullScreen()) {
    fullscreen_entered_in_fullscreen_window_ = true;
    return SetHtmlFullScreen(true);
  }
  if (!enter && fullscreen_entered_in_fullscreen_window_) return SetHtmlFullScreen(false);
  browser::PagePreferences* preferences =
      web_contents() ? browser::PagePreferences::FromWebContents(web_contents()) : nullptr;
  if (!preferences || !preferences->no_window_full_screen()) {
    changing_window_fullscreen_ = true;
    owner_window_->SetFullScreen(enter);
    if (!alive) return;
    changing_window_fullscreen_ = false;
  }
  if (!alive) return;
  SetHtmlFullScreen(enter);
  if (alive) fullscreen_entered_in_fullscreen_window_ = false;
}

void WebPage::SetHtmlFullScreen(bool enter) {
  if (html_fullscreen_ == enter) return;
  html_fullscreen_ = enter;
  ResendVisualProperties();
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  // The page that embeds this one shows its full screen; the flag set above ends a chain that comes back.
  if (embedder_) embedder_->SetHtmlApiFullscreen(enter);
  if (!alive) return;
  Emit(enter ? page_events::kEnterHtmlFullScreen : page_events::kLeaveHtmlFullScreen);
  if (!alive || !owner_window_) return;
  if (enter) {
    owner_window_->NotifyEnterPageFullScreen();
  } else {
    owner_window_->NotifyLeavePageFullScreen();
  }
}

// static
void WebPage::LeaveFullScreenFromOutside(content::WebContents* contents) {
  WebPage* page = FromEngineContents(contents);
  if (!page) return;
  page->exclusive_access_manager_.fullscreen_controller().ExitFullscreenModeForTab(contents);
  page->SetHtmlApiFullscreen(false);
}

void WebPage::OnOwnerWindowLeftFullScreen() {
  if (!html_fullscreen_ || changing_window_fullscreen_ || !web_contents()) return;
  LeaveFullScreenFromOutside(web_contents());
}

void WebPage::ResendVisualProperties() {
  content::RenderViewHost* view = web_contents() ? web_contents()->GetRenderViewHost() : nullptr;
  if (view && view->GetWidget()) view->GetWidget()->SynchronizeVisualProperties();
}

void WebPage::RequestPointerLock(content::WebContents* contents, bool user_gesture, bool last_unlocked_by_target) {
  browser::PermissionHelper::GetOrCreate(contents)->RequestPermissionWithTwoFlags(
      user_gesture, last_unlocked_by_target,
      base::BindOnce(&WebPage::OnPointerLockPermission, GetWeakPtr(), user_gesture, last_unlocked_by_target));
}

void WebPage::OnPointerLockPermission(bool user_gesture, bool last_unlocked_by_target, bool granted) {
  if (!web_contents()) return;
  if (granted) {
    exclusive_access_manager_.pointer_lock_controller().RequestToLockPointer(web_contents(), user_gesture,
                                                                             last_unlocked_by_target);
  } else {
    web_contents()->GotResponseToPointerLockRequest(content::PointerLockResult::kPermissionDenied);
  }
}

void WebPage::LostPointerLock() { exclusive_access_manager_.pointer_lock_controller().LostPointerLock(); }

void WebPage::RequestKeyboardLock(content::WebContents* contents, bool esc_key_locked) {
  browser::PermissionHelper::GetOrCreate(contents)->RequestPermissionWithOneFlag(
      esc_key_locked, base::BindOnce(&WebPage::OnKeyboardLockPermission, GetWeakPtr(), esc_key_locked));
}

void WebPage::OnKeyboardLockPermission(bool esc_key_locked, bool granted) {
  if (!web_contents()) return;
  if (granted) {
    exclusive_access_manager_.keyboard_lock_controller().RequestKeyboardLock(web_contents(), esc_key_locked);
  } else {
    web_contents()->GotResponseToKeyboardLockRequest(false);
  }
}

void WebPage::CancelKeyboardLockRequest(content::WebContents* contents) {
  exclusive_access_manager_.keyboard_lock_controller().CancelKeyboardLockRequest(contents);
}

void WebPage::RequestMediaAccessPermission(content::WebContents* contents, const content::MediaStreamRequest& request,
                                           content::MediaResponseCallback callback) {
  browser::PermissionHelper::GetOrCreate(contents)->RequestMediaAccessPermission(request, std::move(callback));
}

content::MediaStreamRecord* WebPage::GetMediaStreamRecord(content::WebContents* contents) {
  return content::MediaStreamRecord::GetOrCreateForWebContents(contents);
}

bool WebPage::CheckMediaAccessPermission(content::RenderFrameHost* frame, const net::Origin& security_origin,
                                         content::MediaStreamType type) {
  content::WebContents* contents = content::WebContents::FromRenderFrameHost(frame);
  return contents &&
         browser::PermissionHelper::GetOrCreate(contents)->CheckMediaAccessPermission(security_origin, type);
}

}  // namespace api
