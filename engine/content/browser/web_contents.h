#pragma once

// The engine's page: a tree of frames shown in one view, the renderer process that runs them, its history,
// and the observers and the one delegate that hear what happens to it.
//
//   content::WebContents::CreateParams params(profile);
//   std::unique_ptr<content::WebContents> page = content::WebContents::Create(std::move(params));
//   page->SetDelegate(&delegate);
//   observer.Observe(page.get());
//   page->GetController().LoadURLWithParams(content::NavigationController::LoadURLParams(url));
//
// A page starts with its main frame on the initial empty document and no renderer; the first navigation
// starts one. Pages opened by another page share its renderer. Destroying the page tells its observers
// (WebContentsDestroyed), then frees its frames, then its user data.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/process/termination_status.h"
#include "engine/content/browser/save_page_type.h"
#include "engine/content/common/exclusive_access_types.h"
#include "engine/content/common/renderer_preferences.h"
#include "engine/content/common/stop_find_action.h"
#include "engine/net/url.h"
#include "engine/ui/gfx/bitmap.h"
#include "engine/ui/gfx/rect.h"

namespace content {

class BrowserContext;
class NavigationController;
class RenderFrameHost;
class RenderProcessHost;
class RenderViewHost;
class RenderWidgetHostView;
class WebContentsDelegate;
class WebContentsObserver;
class WebContentsView;

class WebContents : public base::SupportsUserData {
 public:
  struct CreateParams {
    explicit CreateParams(BrowserContext* context);
    CreateParams(CreateParams&&) noexcept;
    CreateParams& operator=(CreateParams&&) noexcept;
    ~CreateParams();

    BrowserContext* browser_context;
    bool initially_hidden = false;
    // The page whose frame opened this one: the new page uses its renderer. Null for none.
    WebContents* opener = nullptr;
    // The frame of `opener` that opened it; its main frame when null.
    RenderFrameHost* opener_frame = nullptr;
    // A guest page embedded in another: it never shares a renderer with a page that is not a guest.
    bool is_guest = false;
    // How the page shows; headless when null.
    std::unique_ptr<WebContentsView> view;
  };

  // How a find request searches.
  struct FindOptions {
    bool forward = true;
    bool match_case = false;
    // Moves to the next match of the previous request's text instead of starting over.
    bool find_next = false;
  };

  // The page's editing commands, in the order of the engine's editing group.
  enum class EditCommand {
    kUndo,
    kRedo,
    kCut,
    kCopy,
    kCopyImage,
    kCenterSelection,
    kPaste,
    kPasteAndMatchStyle,
    kDelete,
    kSelectAll,
    kUnselect,
    kScrollToTop,
    kScrollToBottom,
  };

  // The user-agent text that replaces the default one for the page's loads.
  struct UserAgentOverride {
    std::string ua_string;
    bool operator==(const UserAgentOverride&) const = default;
  };

  static std::unique_ptr<WebContents> Create(CreateParams params);
  // The page of a frame; null when the frame is gone.
  static WebContents* FromRenderFrameHost(RenderFrameHost* render_frame_host);
  // The page whose tree holds the node; null when none.
  static WebContents* FromFrameTreeNodeId(int frame_tree_node_id);

  ~WebContents() override = default;

  virtual BrowserContext* GetBrowserContext() const = 0;
  virtual WebContentsDelegate* GetDelegate() const = 0;
  virtual void SetDelegate(WebContentsDelegate* delegate) = 0;
  virtual NavigationController& GetController() = 0;

  virtual RenderFrameHost* GetPrimaryMainFrame() const = 0;
  virtual RenderFrameHost* UnsafeFindFrameByFrameTreeNodeId(int frame_tree_node_id) const = 0;
  // Every frame of the page, in pre-order from the main frame.
  virtual void ForEachRenderFrameHost(const base::RepeatingCallback<void(RenderFrameHost*)>& callback) = 0;
  // Null while no renderer runs the page.
  virtual RenderViewHost* GetRenderViewHost() const = 0;
  virtual RenderWidgetHostView* GetRenderWidgetHostView() const = 0;
  // A copy of what the page shows: the part `source` of its view (view coordinates) drawn into a bitmap of
  // `output_size`. Nullopt when the main frame has no document to draw or its renderer goes first, and for an
  // empty size. The callback runs later, on this thread.
  using CopyFromSurfaceCallback = base::OnceCallback<void(std::optional<gfx::Bitmap>)>;
  virtual void CopyFromSurface(const gfx::Rect& source, const gfx::Size& output_size,
                               CopyFromSurfaceCallback callback) = 0;
  // The renderer the main frame uses; null before the first navigation.
  virtual RenderProcessHost* GetPrimaryMainFrameProcess() const = 0;

  virtual const std::u16string& GetTitle() const = 0;
  // The theme colour the main frame's document declares (ARGB), if any.
  virtual std::optional<uint32_t> GetThemeColor() const = 0;
  virtual const net::Url& GetLastCommittedURL() const = 0;
  // The URL being loaded, else the committed one.
  virtual const net::Url& GetVisibleURL() const = 0;
  virtual bool IsLoading() const = 0;
  // A navigation of the main frame waits for its response.
  virtual bool IsWaitingForResponse() const = 0;
  virtual void Stop() = 0;

  // The renderer ended while the page used it; a new navigation starts another and clears this.
  virtual bool IsCrashed() const = 0;
  virtual base::TerminationStatus GetCrashedStatus() const = 0;
  virtual int GetCrashedErrorCode() const = 0;

  // Shown, hidden, or shown but covered by something else (its window hidden or occluded).
  enum class Visibility { kHidden = 0, kOccluded = 1, kVisible = 2 };
  virtual void WasShown() = 0;
  virtual void WasHidden() = 0;
  virtual void WasOccluded() = 0;
  virtual bool IsHidden() const = 0;
  virtual Visibility GetVisibility() const = 0;

  // The keyboard focus: given to the page's widget; remembered before the page's window loses the focus and
  // given back when it gets it again.
  virtual void Focus() = 0;
  virtual void StoreFocus() = 0;
  virtual void RestoreFocus() = 0;

  // The area of the page's window that its window controls cover.
  virtual void UpdateWindowControlsOverlay(const gfx::Rect& bounding_rect) = 0;
  virtual const gfx::Rect& GetWindowControlsOverlayRect() const = 0;

  // The colour the page is drawn on where its document draws nothing (ARGB); none until set.
  virtual void SetPageBaseBackgroundColor(std::optional<uint32_t> color) = 0;
  virtual std::optional<uint32_t> GetPageBaseBackgroundColor() const = 0;

  virtual RendererPreferences* GetMutableRendererPrefs() = 0;
  // Sends the preferences to the renderer (when one runs).
  virtual void SyncRendererPrefs() = 0;
  virtual int GetRendererPrefsPushCountForTesting() const = 0;

  virtual void SetUserAgentOverride(const UserAgentOverride& ua_override, bool override_in_new_tabs) = 0;
  virtual const UserAgentOverride& GetUserAgentOverride() const = 0;

  // Some frame of the page listens for before-unload.
  virtual bool NeedToFireBeforeUnloadOrUnloadEvents() const = 0;
  // Runs the page's before-unload listeners for a close; the answer comes through the delegate's
  // BeforeUnloadFired, then the delegate's CloseContents when the page may go, else the observers'
  // BeforeUnloadDialogCancelled.
  virtual void DispatchBeforeUnload(bool auto_cancel) = 0;
  // Asks the page to close: before-unload first when it has listeners, as DispatchBeforeUnload.
  virtual void ClosePage() = 0;
  virtual bool IsBeingDestroyed() const = 0;

  // Searches the main frame's document for `text`; the answer reaches the delegate's FindReply.
  virtual void Find(int request_id, const std::u16string& text, const FindOptions& options, bool skip_delay) = 0;
  virtual void StopFinding(StopFindAction action) = 0;

  // Editing in the focused frame. The engine keeps the last command of each kind for its tests.
  virtual void RunEditCommand(EditCommand command) = 0;
  virtual void AdjustSelectionByCharacterOffset(int start_adjust, int end_adjust, bool show_selection_menu) = 0;
  virtual void Replace(const std::u16string& text) = 0;
  virtual void ReplaceMisspelling(const std::u16string& text) = 0;
  virtual const std::vector<std::string>& GetEditCommandLogForTesting() const = 0;

  virtual void SetAudioMuted(bool muted) = 0;
  virtual bool IsAudioMuted() const = 0;
  // Whether the page plays sound now.
  virtual bool IsCurrentlyAudible() const = 0;

  // The page counts as captured (`capture_size` asked for; kept hidden or awake as the flags say) while the
  // returned handle lives.
  [[nodiscard]] virtual base::ScopedClosureRunner IncrementCapturerCount(const gfx::Size& capture_size,
                                                                         bool stay_hidden, bool stay_awake,
                                                                         bool is_activity) = 0;
  virtual int GetCapturerCount() const = 0;
  // Some capture holds the page now: a handle of IncrementCapturerCount lives.
  virtual bool IsBeingCaptured() const = 0;
  // Full screen and input locks, as the delegate decides them. ExitFullscreen asks the delegate to leave the
  // page's full screen. The answers go to the document whose request waits (none: nothing happens).
  virtual void ExitFullscreen() = 0;
  virtual void GotResponseToPointerLockRequest(PointerLockResult result) = 0;
  virtual void GotResponseToKeyboardLockRequest(bool allowed) = 0;
  virtual bool HasPointerLock() const = 0;
  virtual bool HasKeyboardLock() const = 0;

  // The frame that opened the page (window.open); null for none and once it has gone.
  virtual RenderFrameHost* GetOpener() const = 0;
  // The frame-tree node of the frame that has the keyboard focus: the main frame's while the page's view has
  // it (the engine does not follow the focus between frames); -1 otherwise.
  virtual int GetFocusedFrameTreeNodeId() const = 0;
  // Saves what the page shows now (save_page_job.h): `folder` takes the other frames' documents of a complete
  // save. The callback gets nullopt once the files are written, else the reason.
  virtual void SavePage(const base::FilePath& main_file, const base::FilePath& folder, SavePageType type,
                        base::OnceCallback<void(std::optional<std::string> error)> callback) = 0;
  // Computes the page's settings again and sends them to every frame its renderer has.
  virtual void OnWebPreferencesChanged() = 0;

 protected:
  WebContents() = default;
};

}  // namespace content
