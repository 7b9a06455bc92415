#pragma once

// What a page asks of its embedder: reports it cannot handle itself (console messages, the before-unload
// answer) and decisions (new pages, closing, dialogs). Every hook has a default that does what a page
// without an embedder would.

#include <memory>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/content/common/context_menu_params.h"
#include "engine/content/common/exclusive_access_types.h"
#include "engine/content/common/input/input_event.h"
#include "engine/content/common/media_stream_request.h"
#include "engine/content/common/referrer.h"
#include "engine/content/common/window_open_disposition.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/url.h"
#include "engine/ui/gfx/rect.h"

namespace content {

class JavaScriptDialogManager;
class MediaStreamRecord;
class RenderFrameHost;
class RenderWidgetHost;
class WebContents;

enum class ConsoleMessageLevel { kVerbose = 0, kInfo = 1, kWarning = 2, kError = 3 };

// What the page did with a key before the document saw it.
enum class KeyboardEventProcessingResult : int32_t { kHandled = 0, kNotHandled = 2 };

// What window.open asked for.
struct WindowFeatures {
  gfx::Rect bounds;
  bool has_x = false;
  bool has_y = false;
  bool has_width = false;
  bool has_height = false;
  // The features text as the page gave it.
  std::string raw_features;
};

// What a document's navigator.share() offers.
struct ShareRequest {
  std::string title;
  std::string text;
  std::string url;
};

struct OpenURLParams {
  net::Url url;
  Referrer referrer;
  WindowOpenDisposition disposition = WindowOpenDisposition::kCurrentTab;
  bool is_renderer_initiated = false;
  scoped_refptr<net::ResourceRequestBody> post_data;
};

class WebContentsDelegate {
 public:
  virtual ~WebContentsDelegate() = default;

  // A console message of a frame; true when handled (the engine then logs nothing itself).
  virtual bool DidAddMessageToConsole(WebContents* source, RenderFrameHost* frame, ConsoleMessageLevel level,
                                      const std::u16string& message, int32_t line_no, const std::u16string& source_id) {
    return false;
  }
  // The before-unload listeners answered; `proceed_to_fire_unload` decides whether the page closes.
  virtual void BeforeUnloadFired(WebContents* source, bool proceed, bool* proceed_to_fire_unload) {
    *proceed_to_fire_unload = proceed;
  }
  // The URL the page would go to on a click (a link under the pointer), or an empty one.
  virtual void UpdateTargetURL(WebContents* source, const net::Url& url) {}
  // The page asked to zoom in (true) or out.
  virtual void ContentsZoomChange(bool zoom_in) {}
  // The page asks for a context menu; true when the embedder handled it (the engine then shows none).
  virtual bool HandleContextMenu(RenderFrameHost& frame, const ContextMenuParams& params) { return false; }
  // The page asked to close (window.close, or a close whose before-unload answered yes).
  virtual void CloseContents(WebContents* source) {}
  virtual void ActivateContents(WebContents* contents) {}
  // The page asks to move or resize its window (window coordinates).
  virtual void SetContentsBounds(WebContents* source, const gfx::Rect& bounds) {}
  // The bounds of the window that shows the page (window coordinates): what a request to move or resize it
  // starts from. Empty when no window shows it.
  virtual gfx::Rect GetContentsBounds(WebContents* source) { return gfx::Rect(); }

  // The page's renderer left its input unanswered too long (after its observers heard of it), and answered
  // again.
  virtual void RendererUnresponsive(WebContents* source, RenderWidgetHost* widget) {}
  virtual void RendererResponsive(WebContents* source, RenderWidgetHost* widget) {}

  // A link or script asked for another disposition than a new window by script; the page loaded, or null.
  virtual WebContents* OpenURLFromTab(WebContents* source, const OpenURLParams& params) { return nullptr; }
  // window.open: true keeps the engine from making the page (the opener then sees null).
  virtual bool IsWebContentsCreationOverridden(RenderFrameHost* opener, const net::Url& target_url,
                                               const std::string& frame_name, const WindowFeatures& features,
                                               WindowOpenDisposition disposition, const Referrer& referrer,
                                               const scoped_refptr<net::ResourceRequestBody>& body) {
    return false;
  }
  // The engine made the page for window.open; it is handed over in AddNewContents next.
  virtual void WebContentsCreated(WebContents* source, RenderFrameHost* opener, const std::string& frame_name,
                                  const net::Url& target_url, WebContents* new_contents) {}
  // Takes the new page; a delegate that lets it go (or sets *was_blocked) refuses it.
  virtual void AddNewContents(WebContents* source, std::unique_ptr<WebContents> new_contents,
                              const net::Url& target_url, WindowOpenDisposition disposition,
                              const WindowFeatures& features, bool user_gesture, bool* was_blocked) {}

  virtual JavaScriptDialogManager* GetJavaScriptDialogManager(WebContents* source) { return nullptr; }

  // A key on its way to the document: kHandled keeps it from there.
  virtual KeyboardEventProcessingResult PreHandleKeyboardEvent(WebContents* source, const NativeKeyboardEvent& event) {
    return KeyboardEventProcessingResult::kNotHandled;
  }
  // A key the document left unhandled; true when the embedder used it.
  virtual bool HandleKeyboardEvent(WebContents* source, const NativeKeyboardEvent& event) { return false; }
  // An answer of a find request; the last one of a request has `final_update`.
  virtual void FindReply(WebContents* source, int request_id, int number_of_matches, const gfx::Rect& selection_rect,
                         int active_match_ordinal, bool final_update) {}

  // A frame's document asks for full screen, or the page leaves it (the document asked, or the user pressed
  // Escape). Without an embedder the page is never full screen.
  virtual void EnterFullscreenModeForTab(RenderFrameHost* requesting_frame, const FullscreenOptions& options) {}
  virtual void ExitFullscreenModeForTab(WebContents* contents) {}
  // Whether the page is full screen, or on its way there; what the renderer's document is told.
  virtual bool IsFullscreenForTabOrPending(const WebContents* contents) { return false; }

  // Input locks: the answer goes to WebContents::GotResponseToPointerLockRequest and
  // GotResponseToKeyboardLockRequest. A delegate that keeps the default never answers: the engine page
  // refuses requests itself while it has no delegate.
  virtual void RequestPointerLock(WebContents* contents, bool user_gesture, bool last_unlocked_by_target) {}
  virtual void LostPointerLock() {}
  virtual void RequestKeyboardLock(WebContents* contents, bool esc_key_locked) {}
  virtual void CancelKeyboardLockRequest(WebContents* contents) {}

  // Cameras and microphones: the callback runs once with the devices granted.
  virtual void RequestMediaAccessPermission(WebContents* contents, const MediaStreamRequest& request,
                                            MediaResponseCallback callback) {
    std::move(callback).Run({}, MediaStreamRequestResult::kPermissionDenied);
  }
  virtual bool CheckMediaAccessPermission(RenderFrameHost* frame, const net::Origin& security_origin,
                                          MediaStreamType type) {
    return false;
  }
  // Where the engine keeps the devices granted to the page's documents (media_stream_record.h); asked at each
  // grant. Null keeps no record.
  virtual MediaStreamRecord* GetMediaStreamRecord(WebContents* contents) { return nullptr; }

  // A document offers something to share; the callback runs once: true when it was shared.
  virtual void RequestShare(WebContents* source, const ShareRequest& request, base::OnceCallback<void(bool)> callback) {
    std::move(callback).Run(false);
  }
};

}  // namespace content
