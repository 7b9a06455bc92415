#pragma once

// The engine's page. It turns what its renderer tells it into observer and delegate calls, in the order of
// the page sequence table (docs/architecture.md, "The engine page"). After every call that may run outside
// code the page checks that it still lives, and ends the sequence when it does not.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/document_fetch.h"
#include "engine/content/browser/frame_tree_node.h"
#include "engine/content/browser/javascript_dialog_manager.h"
#include "engine/content/browser/navigation_controller_impl.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/render_process_host_observer.h"
#include "engine/content/browser/render_view_host_impl.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/content/browser/web_contents_view.h"
#include "engine/ui/native_theme/native_theme_observer.h"

namespace content {

// A page follows the web's native theme: when it changes, the page's frames get their settings again.
class WebContentsImpl : public WebContents,
                        private RenderProcessHostObserver,
                        private RenderWidgetHostOwner,
                        private ui::NativeThemeObserver {
 public:
  explicit WebContentsImpl(CreateParams params);
  ~WebContentsImpl() override;

  static WebContentsImpl* FromFrameTreeNode(const FrameTreeNode* node);

  // WebContents:
  BrowserContext* GetBrowserContext() const override { return browser_context_; }
  WebContentsDelegate* GetDelegate() const override { return delegate_; }
  void SetDelegate(WebContentsDelegate* delegate) override { delegate_ = delegate; }
  NavigationController& GetController() override { return controller_; }
  RenderFrameHost* GetPrimaryMainFrame() const override { return root_->current_frame_host(); }
  RenderFrameHost* UnsafeFindFrameByFrameTreeNodeId(int frame_tree_node_id) const override;
  void ForEachRenderFrameHost(const base::RepeatingCallback<void(RenderFrameHost*)>& callback) override;
  RenderViewHost* GetRenderViewHost() const override { return render_view_host_.get(); }
  RenderWidgetHostView* GetRenderWidgetHostView() const override;
  void CopyFromSurface(const gfx::Rect& source, const gfx::Size& output_size,
                       CopyFromSurfaceCallback callback) override;
  RenderProcessHost* GetPrimaryMainFrameProcess() const override { return process_.get(); }
  const std::u16string& GetTitle() const override;
  std::optional<uint32_t> GetThemeColor() const override { return theme_color_; }
  const net::Url& GetLastCommittedURL() const override;
  const net::Url& GetVisibleURL() const override;
  bool IsLoading() const override { return is_loading_; }
  bool IsWaitingForResponse() const override;
  void Stop() override;
  bool IsCrashed() const override { return crashed_status_ != base::TERMINATION_STATUS_STILL_RUNNING; }
  base::TerminationStatus GetCrashedStatus() const override { return crashed_status_; }
  int GetCrashedErrorCode() const override { return crashed_error_code_; }
  void WasShown() override;
  void WasHidden() override;
  void WasOccluded() override;
  bool IsHidden() const override { return hidden_; }
  Visibility GetVisibility() const override;
  void Focus() override;
  void StoreFocus() override;
  void RestoreFocus() override;
  void UpdateWindowControlsOverlay(const gfx::Rect& bounding_rect) override { controls_overlay_rect_ = bounding_rect; }
  const gfx::Rect& GetWindowControlsOverlayRect() const override { return controls_overlay_rect_; }
  void SetPageBaseBackgroundColor(std::optional<uint32_t> color) override { page_base_background_color_ = color; }
  std::optional<uint32_t> GetPageBaseBackgroundColor() const override { return page_base_background_color_; }
  RendererPreferences* GetMutableRendererPrefs() override { return &renderer_prefs_; }
  void SyncRendererPrefs() override;
  int GetRendererPrefsPushCountForTesting() const override { return renderer_prefs_pushes_; }
  void SetUserAgentOverride(const UserAgentOverride& ua_override, bool override_in_new_tabs) override;
  const UserAgentOverride& GetUserAgentOverride() const override { return ua_override_; }
  bool NeedToFireBeforeUnloadOrUnloadEvents() const override { return !before_unload_frames_.empty(); }
  void DispatchBeforeUnload(bool auto_cancel) override;
  void ClosePage() override;
  bool IsBeingDestroyed() const override { return is_being_destroyed_; }
  void Find(int request_id, const std::u16string& text, const FindOptions& options, bool skip_delay) override;
  void StopFinding(StopFindAction action) override;
  void RunEditCommand(EditCommand command) override;
  void AdjustSelectionByCharacterOffset(int start_adjust, int end_adjust, bool show_selection_menu) override;
  void Replace(const std::u16string& text) override;
  void ReplaceMisspelling(const std::u16string& text) override;
  const std::vector<std::string>& GetEditCommandLogForTesting() const override { return edit_command_log_; }
  void SetAudioMuted(bool muted) override { audio_muted_ = muted; }
  bool IsAudioMuted() const override { return audio_muted_; }
  bool IsCurrentlyAudible() const override { return false; }
  base::ScopedClosureRunner IncrementCapturerCount(const gfx::Size& capture_size, bool stay_hidden, bool stay_awake,
                                                   bool is_activity) override;
  int GetCapturerCount() const override { return capturer_count_; }
  bool IsBeingCaptured() const override { return capturer_count_ > 0; }
  // Full screen, input locks and media (web_contents_impl_page_requests.cc).
  void ExitFullscreen() override;
  void GotResponseToPointerLockRequest(PointerLockResult result) override;
  void GotResponseToKeyboardLockRequest(bool allowed) override;
  bool HasPointerLock() const override { return pointer_locked_; }
  bool HasKeyboardLock() const override { return keyboard_locked_; }
  RenderFrameHost* GetOpener() const override;
  int GetFocusedFrameTreeNodeId() const override;
  // The frame's request to copy the image at a point, kept in the command log.
  void LogCopyImageAt(RenderFrameHostImpl* frame, int x, int y);
  void OnWebPreferencesChanged() override;
  void SavePage(const base::FilePath& main_file, const base::FilePath& folder, SavePageType type,
                base::OnceCallback<void(std::optional<std::string> error)> callback) override;

  void AddObserver(WebContentsObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(WebContentsObserver* observer) { observers_.RemoveObserver(observer); }

  FrameTreeNode* root() const { return root_.get(); }
  base::WeakPtr<WebContentsImpl> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // Navigation (the controller's and the renderer's requests). False when nothing started.
  base::WeakPtr<NavigationHandle> StartNavigation(FrameTreeNode* node,
                                                  const NavigationController::LoadURLParams& params,
                                                  NavigationEntry* entry);
  // Whether a load of `params` into the main frame only moves its committed document to another fragment
  // (the same URL up to the fragment, not a POST or data load, no navigation under way).
  bool IsSameDocumentLoad(const NavigationController::LoadURLParams& params) const;
  // Whether going to `entry` of the history only moves the main frame's committed document: the entry is another
  // one that document made (by its load or its moves within itself) and the document is still there.
  bool IsSameDocumentHistoryMove(const NavigationEntry& entry) const;
  // Moves the main frame's document to the URL of `params`: started, committed (to `entry` of the history, or to
  // a new entry when null) and finished, without loading notices; the renderer is told to change its document's
  // URL.
  void NavigateSameDocument(const NavigationController::LoadURLParams& params, NavigationEntry* entry);

  // The renderer's notices (RendererHostDispatcher), for frames of this page.
  RenderFrameHostImpl* OnCreateChildFrame(RenderFrameHostImpl* parent, const std::string& name);
  void OnBeginNavigation(RenderFrameHostImpl* frame, const net::Url& url);
  void OnDidCommitNavigation(RenderFrameHostImpl* frame, int64_t navigation_id, const net::Url& url);
  void OnDidCommitSameDocumentNavigation(RenderFrameHostImpl* frame, const net::Url& url);
  void OnDOMContentLoaded(RenderFrameHostImpl* frame);
  void OnDidFinishLoad(RenderFrameHostImpl* frame);
  void OnTitleChanged(RenderFrameHostImpl* frame, const std::u16string& title);
  void OnFrameDetached(RenderFrameHostImpl* frame);
  void OnConsoleMessage(RenderFrameHostImpl* frame, int level, const std::u16string& message, int line,
                        const std::u16string& source_url);
  // A sub-resource of the frame's document, or (kWorkerMainResource) the script of a worker it starts.
  void OnLoadSubresource(RenderFrameHostImpl* frame, const net::Url& url, UrlLoaderFactoryType type,
                         base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply);
  // A request of the frame's scripts or elements, through its sub-resource factory (RendererHost::FetchResource).
  void OnFetchSubresource(RenderFrameHostImpl* frame, net::ResourceRequest request,
                          base::OnceCallback<void(int32_t, int32_t, std::string, std::vector<std::string>, std::string,
                                                  std::vector<uint8_t>)>
                              reply);
  void OnRunJavaScriptDialog(RenderFrameHostImpl* frame, int type, const std::u16string& message,
                             const std::u16string& default_prompt, JavaScriptDialogManager::DialogClosedCallback reply);
  // The new page's main frame, or null when none was made.
  RenderFrameHostImpl* OnOpenWindow(RenderFrameHostImpl* opener, const net::Url& url, const std::string& frame_name,
                                    const std::string& features, bool user_gesture);
  void OnCloseWindow(RenderFrameHostImpl* frame);
  // The parts not given stay as the window that shows the page has them.
  void OnRequestWindowBounds(RenderFrameHostImpl* frame, std::optional<gfx::Point> position,
                             std::optional<gfx::Size> size);
  void OnBeforeUnloadListenersChanged(RenderFrameHostImpl* frame, bool present);
  void OnEnterFullscreen(RenderFrameHostImpl* frame);
  void OnExitFullscreen(RenderFrameHostImpl* frame);
  // A request while another of its kind waits is answered at once (pointer: already pending; keyboard: no).
  void OnRequestPointerLock(RenderFrameHostImpl* frame, bool user_gesture, base::OnceCallback<void(int32_t)> reply);
  void OnUnlockPointer(RenderFrameHostImpl* frame);
  void OnRequestKeyboardLock(RenderFrameHostImpl* frame, bool esc_key_locked, base::OnceCallback<void(bool)> reply);
  void OnCancelKeyboardLock(RenderFrameHostImpl* frame);
  // What the renderer reports of the page: the URL under the pointer, a zoom request, a context menu, its
  // sound and media, a crashed plugin process, the main frame's theme colour and icons.
  void OnUpdateTargetUrl(const net::Url& url);
  void OnZoomRequest(bool zoom_in);
  void OnContextMenu(RenderFrameHostImpl* frame, const ContextMenuParams& params);
  void OnAudibleChanged(bool audible);
  void OnMediaPlayingChanged(bool playing);
  void OnPluginCrashed(const base::FilePath& plugin_path, int32_t plugin_pid);
  void OnThemeColorChanged(std::optional<uint32_t> color);
  void OnFaviconUrlsChanged(RenderFrameHostImpl* frame, const std::vector<FaviconURL>& candidates);
  void OnRequestMediaAccess(RenderFrameHostImpl* frame, bool audio, bool video,
                            base::OnceCallback<void(int32_t, std::vector<std::string>)> reply);
  void OnRequestShare(RenderFrameHostImpl* frame, ShareRequest request, base::OnceCallback<void(bool)> reply);

  // The navigation in `node` got its document (or failed): commit it in the renderer.
  void CommitNavigation(FrameTreeNode* node, int net_error, std::string mime_type, std::vector<uint8_t> body);
  void OnNavigationRedirected(FrameTreeNode* node, const net::Url& new_url);

 private:
  // RenderProcessHostObserver:
  void OnProcessExited(RenderProcessHost* host, const ChildProcessTerminationInfo& info) override;
  void OnProcessHostDestroyed(RenderProcessHost* host) override;

  // ui::NativeThemeObserver:
  void OnNativeThemeUpdated(ui::NativeTheme* observed_theme) override;

  // RenderWidgetHostOwner:
  bool PreHandleKeyboardEvent(const NativeKeyboardEvent& event) override;
  void HandleUnhandledKeyboardEvent(const NativeKeyboardEvent& event) override;
  void RendererUnresponsive(RenderWidgetHost* widget) override;
  void RendererResponsive(RenderWidgetHost* widget) override;
  bool IsFullscreenForVisualProperties() override;
  void OnWidgetFocused(RenderWidgetHost* widget) override;
  void OnWidgetLostFocus(RenderWidgetHost* widget) override;
  // The renderer went: its locks and the answers it waits for go with it.
  void ReleaseInputLocks();

  // Makes the view host of the main frame's renderer, its widget reporting to this page.
  void CreateRenderViewHost(RenderProcessHost* process, int routing_id);

  // Calls `notify` on every observer; false when the page went meanwhile.
  template <typename Notify>
  bool NotifyObservers(Notify notify);

  // Makes sure a live renderer that the browser client finds fit for `url` serves the page: starts one and
  // swaps the main frame's host when none does (a live renderer that does not fit gives up the page's frames
  // first). False when the page went meanwhile.
  bool EnsureRenderer(const net::Url& url);
  // The steps of a move within `frame`'s document to `params.url`, after the renderer made it or was told to:
  // started, the document's URL changed, the entry committed (main frame: `entry`, or a new one when null),
  // finished.
  void CommitSameDocument(RenderFrameHostImpl* frame, const NavigationController::LoadURLParams& params,
                          NavigationEntry* entry);
  void CreateRenderFrame(RenderFrameHostImpl* host, std::optional<int32_t> opener_routing_id);
  // The page's settings as the browser client writes them, as the renderer reads them.
  std::string ComputeFrameSettingsJson();
  // Ends the navigation of `node` (it finished, failed or was given up); false when the page went.
  bool FinishNavigation(FrameTreeNode* node);
  bool SetLoading(bool loading);
  // Removes a frame's node, its children first, each told (RenderFrameDeleted when live, FrameDeleted).
  bool DestroyNode(FrameTreeNode* node);
  bool DestroyChildren(FrameTreeNode* node);
  // The factory of the frame's loads of `url`, passed through the browser client's wrap hook; unbound when
  // nothing serves the scheme.
  ipc::PendingRemote<net::UrlLoaderFactory> GetFactory(RenderFrameHostImpl* frame, const net::Url& url,
                                                       UrlLoaderFactoryType type);
  void StartFetch(FrameTreeNode* node);
  // The before-unload listeners answered a close: it goes on, or it was cancelled.
  void OnBeforeUnloadAck(bool proceed);
  void AbortNavigations();

  BrowserContext* const browser_context_;
  WebContentsDelegate* delegate_ = nullptr;
  base::ObserverList<WebContentsObserver> observers_;
  std::unique_ptr<WebContentsView> view_;
  std::unique_ptr<FrameTreeNode> root_;
  NavigationControllerImpl controller_;
  std::shared_ptr<RenderProcessHost> process_;
  std::unique_ptr<RenderViewHostImpl> render_view_host_;
  std::u16string initial_title_;
  bool is_loading_ = false;
  bool hidden_;
  bool occluded_ = false;
  // Whether the widget had the focus when the page's window last lost it.
  bool stored_focus_ = false;
  gfx::Rect controls_overlay_rect_;
  std::optional<uint32_t> page_base_background_color_;
  bool is_being_destroyed_ = false;
  base::TerminationStatus crashed_status_ = base::TERMINATION_STATUS_STILL_RUNNING;
  int crashed_error_code_ = 0;
  std::optional<uint32_t> theme_color_;
  RendererPreferences renderer_prefs_;
  int renderer_prefs_pushes_ = 0;
  UserAgentOverride ua_override_;
  bool audio_muted_ = false;
  std::vector<std::string> edit_command_log_;
  // The text of the last find request, for find-next.
  std::u16string last_find_text_;
  std::set<int> before_unload_frames_;
  // The frame that opened the page; a null id for none.
  GlobalRenderFrameHostId opener_frame_;
  base::OnceCallback<void(int32_t)> pending_pointer_lock_reply_;
  base::OnceCallback<void(bool)> pending_keyboard_lock_reply_;
  bool pointer_locked_ = false;
  bool keyboard_locked_ = false;
  int64_t next_navigation_id_ = 1;
  // Runs `request` through the frame's factory of `type`; `on_done` hears the result and the URL it ended at.
  void StartSubresourceFetch(RenderFrameHostImpl* frame, net::ResourceRequest request, UrlLoaderFactoryType type,
                             base::OnceCallback<void(DocumentFetch::Result, net::Url)> on_done);
  int next_subresource_fetch_id_ = 1;
  std::map<int, std::unique_ptr<DocumentFetch>> subresource_fetches_;
  int capturer_count_ = 0;
  base::WeakPtrFactory<WebContentsImpl> weak_factory_{this};
};

}  // namespace content
