#pragma once

// What a page holds for itself alone: the screen (a document in full screen) and the input (the pointer or
// the keyboard locked to it). The manager keeps the page's state of each and asks its context, the page's
// embedder, what it cannot know itself. One manager per page; it never outlives its context.
//
//   manager.fullscreen_controller().EnterFullscreenModeForTab(frame, options);   // after the embedder agreed
//   manager.pointer_lock_controller().RequestToLockPointer(contents, ...);       // answers the engine page
//   manager.HandleUserKeyEvent(event);   // Escape ends a full screen or a pointer lock: true, the key is used
//
// UI thread only.

#include "engine/content/browser/global_routing_id.h"
#include "engine/content/common/exclusive_access_types.h"
#include "engine/content/common/input/input_event.h"

namespace content {

class RenderFrameHost;
class WebContents;

// What the manager asks of the page it works for.
class ExclusiveAccessContext {
 public:
  // The engine page the manager's requests are about.
  virtual WebContents* GetWebContentsForExclusiveAccess() = 0;
  // Whether the page's content is shown full screen now (the page's window, or the page itself).
  virtual bool IsFullscreenForTabContent() = 0;

 protected:
  virtual ~ExclusiveAccessContext() = default;
};

class FullscreenController {
 public:
  void EnterFullscreenModeForTab(RenderFrameHost* frame, const FullscreenOptions& options);
  void ExitFullscreenModeForTab(WebContents* contents);
  bool IsTabFullscreen() const { return tab_fullscreen_; }
  // The frame whose document asked; a null id when none.
  const GlobalRenderFrameHostId& fullscreen_frame() const { return fullscreen_frame_; }

 private:
  bool tab_fullscreen_ = false;
  GlobalRenderFrameHostId fullscreen_frame_;
};

class PointerLockController {
 public:
  // Locks the pointer to the page and tells the engine page so.
  void RequestToLockPointer(WebContents* contents, bool user_gesture, bool last_unlocked_by_target);
  void LostPointerLock() { locked_ = false; }
  bool IsPointerLocked() const { return locked_; }

 private:
  bool locked_ = false;
};

class KeyboardLockController {
 public:
  // Locks the keyboard to the page (Escape too when `esc_key_locked`) and tells the engine page so.
  void RequestKeyboardLock(WebContents* contents, bool esc_key_locked);
  void CancelKeyboardLockRequest(WebContents* contents);
  bool IsKeyboardLocked() const { return locked_; }
  bool IsEscapeLocked() const { return locked_ && esc_key_locked_; }

 private:
  bool locked_ = false;
  bool esc_key_locked_ = false;
};

class ExclusiveAccessManager {
 public:
  explicit ExclusiveAccessManager(ExclusiveAccessContext* context) : context_(context) {}
  ExclusiveAccessManager(const ExclusiveAccessManager&) = delete;
  ExclusiveAccessManager& operator=(const ExclusiveAccessManager&) = delete;

  FullscreenController& fullscreen_controller() { return fullscreen_; }
  PointerLockController& pointer_lock_controller() { return pointer_lock_; }
  KeyboardLockController& keyboard_lock_controller() { return keyboard_lock_; }

  // An Escape key going down, unless the keyboard lock keeps Escape for the page, ends the pointer lock and
  // the page's full screen: true when it ended either (the key goes no further).
  bool HandleUserKeyEvent(const NativeKeyboardEvent& event);

 private:
  ExclusiveAccessContext* const context_;
  FullscreenController fullscreen_;
  PointerLockController pointer_lock_;
  KeyboardLockController keyboard_lock_;
};

}  // namespace content
