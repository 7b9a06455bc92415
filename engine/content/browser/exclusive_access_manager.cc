/*
 * Tracks full screen, pointer lock and keyboard lock for a page, and ends the first two on Escape.
 * Lock requests are granted at once: the controller records the lock before it answers the page,
 * so code run by the answer already sees the new state. Leaving full screen on Escape goes through
 * the page instead of changing the controller directly.
 */
#include "engine/content/browser/exclusive_access_manager.h"

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/ui/events/keycodes/keyboard_codes.h"

namespace content {

void FullscreenController::EnterFullscreenModeForTab(RenderFrameHost* frame, const FullscreenOptions& /*options*/) {
  tab_fullscreen_ = true;
  fullscreen_frame_ = frame ? frame->GetGlobalId() : GlobalRenderFrameHostId();
}

void FullscreenController::ExitFullscreenModeForTab(WebContents* /*contents*/) {
  tab_fullscreen_ = false;
  fullscreen_frame_ = GlobalRenderFrameHostId();
}

void PointerLockController::RequestToLockPointer(WebContents* contents, bool /*user_gesture*/,
                                                 bool /*last_unlocked_by_target*/) {
  locked_ = true;
  contents->GotResponseToPointerLockRequest(PointerLockResult::kSuccess);
}

void KeyboardLockController::RequestKeyboardLock(WebContents* contents, bool esc_key_locked) {
  locked_ = true;
  esc_key_locked_ = esc_key_locked;
  contents->GotResponseToKeyboardLockRequest(true);
}

void KeyboardLockController::CancelKeyboardLockRequest(WebContents* /*contents*/) {
  locked_ = false;
  esc_key_locked_ = false;
}

bool ExclusiveAccessManager::HandleUserKeyEvent(const NativeKeyboardEvent& event) {
  if (event.windows_key_code != ui::VKEY_ESCAPE || event.type != InputEvent::kRawKeyDown) return false;
  // This comes before anything is ended, so a page holding Escape keeps both its pointer lock and
  // its full screen.
  if (keyboard_lock_.IsEscapeLocked()) return false;
  bool used = false;
  WebContents* contents = context_->GetWebContentsForExclusiveAccess();
  if (pointer_lock_.IsPointerLocked()) {
    pointer_lock_.LostPointerLock();
    used = true;
  }
  // Not an else branch: one Escape can end the pointer lock and the full screen together.
  if (fullscreen_.IsTabFullscreen() && context_->IsFullscreenForTabContent() && contents) {
    // The engine page asks its delegate to leave, which ends the tab's full screen here.
    contents->ExitFullscreen();
    used = true;
  }
  return used;
}

}  // namespace content
