#pragma once

// The script object of one engine page: at most one per engine page. It makes its engine page from an
// options object (script constructor, windows, views) or adopts one that exists (a page someone else owns),
// turns the engine's notices about the page into named events, and goes with its engine page.
//
//   auto [wrapper, page] = api::WebPage::Create(isolate, options);   // also `new WebContents(options)`
//   api::WebPage::FromEngineContents(engine_page);                    // the page again, or null
//   page->Destroy();                                                   // gone after a posted task
//
// Ownership: the wrapper owns the page; the page owns the engine page it made (a page adopted from someone
// else is only observed). The engine page holds a weak link back to the page as user data, and the page's
// preferences (browser::PagePreferences).
//
// Teardown, in order: the destroying event (pages that own their engine page), then the engine page goes;
// its destroyed notice takes the page out of the id registry, cuts the wrapper from the page (later calls
// throw the destroyed-object error) and emits the destroyed event. Once teardown has begun, Destroy and
// DestroyNow do nothing, so a listener of either event cannot start it again.
//
// Main (UI) thread only.

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/exclusive_access_manager.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/content/browser/javascript_dialog_manager.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/save_page_type.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/browser/web_contents_delegate.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/content/common/device_emulation_params.h"
#include "engine/content/common/referrer.h"
#include "engine/gin/handle.h"
#include "engine/gin/wrapper_info.h"
#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/transferable_message.h"
#include "engine/ui/gfx/region.h"
#include "engine/ui/views/view.h"
#include "engine/ui/views/view_observer.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/event_emission.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/binding/locker.h"
#include "src/binding/script_wrapper_base.h"
#include "src/binding/wrapper_context_scope.h"
#include "src/browser/devtools/devtools_host.h"
#include "src/browser/devtools/eye_dropper.h"
#include "src/browser/devtools/file_system_indexer.h"
#include "src/browser/page/api/ipc_reply_channel.h"
#include "src/browser/page/api/page_type.h"
#include "src/browser/page/api/web_page_observer.h"
#include "src/browser/window/full_screen_leave_watch.h"
#include "src/browser/window/platform_window.h"

namespace browser {
class EmbeddedViewGuestDelegate;
class FrameCaptureSubscriber;
class OffscreenContentsView;
class SessionContext;
}  // namespace browser

namespace api {

class Session;

// Construction options read by the page itself (its preferences read the rest).
inline constexpr char kBackgroundThrottlingOption[] = "backgroundThrottling";
inline constexpr char kPageTypeOption[] = "type";
inline constexpr char kUseGuestDefaultColorOption[] = "guestColors";
inline constexpr char kPageOffscreenOption[] = "offscreen";
inline constexpr char kEmbedderOption[] = "embedder";
inline constexpr char kDevToolsOption[] = "devTools";
inline constexpr char kShowOption[] = "show";
inline constexpr char kSessionOption[] = "session";
inline constexpr char kPartitionOption[] = "partition";

// Capture options: the page may stay hidden, the machine awake, while it is captured.
inline constexpr char kCaptureStayHiddenOption[] = "staysHidden";
inline constexpr char kCaptureStayAwakeOption[] = "stayAwake";

// The download option of request headers.
inline constexpr char kDownloadHeadersOption[] = "headers";
inline constexpr char kBadDownloadHeadersMessage[] = "Invalid value for headers - must be an object";

// Load options, and the keys of a history entry.
inline constexpr char kLoadReferrerOption[] = "httpReferrer";
inline constexpr char kLoadUserAgentOption[] = "userAgent";
inline constexpr char kLoadExtraHeadersOption[] = "extraHeaders";
inline constexpr char kLoadPostDataOption[] = "postData";
inline constexpr char kLoadBaseUrlForDataOption[] = "baseURLForDataURL";
inline constexpr char kLoadBypassCacheOption[] = "reloadIgnoringCache";
inline constexpr char kHistoryEntryUrlKey[] = "url";
inline constexpr char kHistoryEntryTitleKey[] = "title";

// Events of the page's own lifetime.
inline constexpr char kDestroyingEvent[] = "will-destroy";
inline constexpr char kDestroyedEvent[] = "destroyed";
// A frame an offscreen page painted: (damaged rectangle, image).
inline constexpr char kPaintEvent[] = "paint";

class WebPage : public binding::ScriptWrapperBase,
                public binding::ExitCleanupRegistry,
                public content::WebContentsObserver,
                public content::WebContentsDelegate,
                public browser::BackgroundThrottlingSource,
                public browser::DevToolsHost::Delegate,
                public content::JavaScriptDialogManager,
                public content::RenderWidgetHost::InputEventObserver,
                public views::ViewObserver,
                public content::ExclusiveAccessContext {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kClassName[] = "WebContents";

  // The page of `web_contents`; null for none, for a null engine page, and once the page has gone.
  static WebPage* FromEngineContents(content::WebContents* web_contents);
  // The page of `web_contents` with its wrapper, adopting the engine page when it has none yet.
  static std::pair<v8::Local<v8::Object>, WebPage*> FromOrCreate(v8::Isolate* isolate,
                                                                 content::WebContents* web_contents);
  // A new page with a new engine page, from `options`.
  static std::pair<v8::Local<v8::Object>, WebPage*> Create(v8::Isolate* isolate, binding::Dictionary options);
  // The page of a web-contents view: the page `web_preferences` carry under the hidden page key (the
  // preferences merged into its own, their background colour applied), else a new page made from them.
  static std::pair<v8::Local<v8::Object>, WebPage*> CreateForViewOptions(v8::Isolate* isolate,
                                                                         binding::Dictionary web_preferences);

  // The process's pages: by id (null for an id never given or whose page went), and all of them in id order.
  static WebPage* FromId(int32_t id);
  static std::vector<WebPage*> GetAllPages();

  // The class's function for the current context; its template is made once per isolate.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  static const char* GetTypeName() { return kClassName; }

  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;
  ~WebPage() override;

  // Emits `name` with a fresh event object and `values`; true when a listener prevented the default. False
  // with nothing emitted when the page has no wrapper.
  template <typename... Values>
  bool Emit(std::string_view name, const Values&... values) {
    binding::WrapperContextScope scope(isolate_, this);
    if (!scope.entered()) return false;
    return binding::EmitPreventableEvent(isolate_, this, name, values...);
  }

  // Destroys the page: at once during the application's shut-down and for embedded web views, else from a
  // posted task (which finds nothing to do when the page has gone by then).
  void Destroy();
  void DestroyNow();
  // Asks the engine page to close (running before-unload listeners first when `options` ask for it and the
  // page has some).
  void Close(binding::CallArguments* args);

  int32_t GetId() const { return id_; }
  PageType type() const { return type_; }
  bool IsOffscreen() const { return type_ == PageType::kOffscreen; }
  v8::Local<v8::Value> GetSession(v8::Isolate* isolate) const;
  browser::SessionContext* session_context() const { return session_context_; }

  void SetUserAgent(const std::string& user_agent);
  std::string GetUserAgent();

  // The renderer of the main frame: its child id and its operating-system process id; 0 without one.
  int32_t GetProcessId();
  int32_t GetOsProcessId();
  bool Equals(WebPage* other) const { return other == this; }
  std::string GetUrl();
  std::u16string GetTitle();
  bool IsLoading();
  bool IsLoadingMainFrame();
  bool IsWaitingForResponse();
  void Stop();
  PageType GetPageTypeText() const { return type_; }
  // Starts a download of `url` in the page's profile: `[options]` may give request headers ({name: value},
  // sent in the byte order of their names); headers that are not an object of texts throw.
  void DownloadUrl(const std::string& url, binding::CallArguments* args);
  // Loads `url` with `options` (see the load options above). A URL that does not parse, or longer than 2 MiB,
  // and a load asked for while the engine starts another, are reported as the load-failure event.
  void LoadUrl(const std::string& url, binding::Dictionary options);
  void Reload();
  void ReloadIgnoringCache();
  bool CanGoBack();
  void GoBack();
  bool CanGoForward();
  void GoForward();
  bool CanGoToOffset(int32_t offset);
  void GoToOffset(int32_t offset);
  bool CanGoToIndex(int32_t index);
  void GoToIndex(int32_t index);
  int32_t GetActiveIndex();
  int32_t GetHistoryLength();
  // { url, title } of the entry, or null.
  v8::Local<v8::Value> GetHistoryEntryAtIndex(v8::Isolate* isolate, int32_t index);
  void ClearHistory();
  // Emits the load-failure event of a load that did not start: (code, description, URL, main frame).
  bool EmitLoadFailure(int32_t error_code, const std::string& url);

  // Messages of the page's frames (see web_page_ipc.cc); `sender` is null when the frame went.
  void OnIpcMessage(bool internal, const std::string& channel, ipc::CloneableMessage message,
                    content::RenderFrameHost* sender);
  void OnIpcInvoke(bool internal, const std::string& channel, ipc::CloneableMessage message,
                   IpcReplyChannel::ReplyCallback reply, content::RenderFrameHost* sender);
  void OnIpcMessageSync(bool internal, const std::string& channel, ipc::CloneableMessage message,
                        IpcReplyChannel::ReplyCallback reply, content::RenderFrameHost* sender);
  void OnIpcPostMessage(const std::string& channel, ipc::TransferableMessage message, content::RenderFrameHost* sender);
  void OnIpcMessageHost(const std::string& channel, ipc::CloneableMessage message, content::RenderFrameHost* sender);
  // The frame's pipe closed (its document or the frame itself went in the renderer): the answers its messages
  // still await can reach nobody, so they count as given and a later reply is refused.
  void OnIpcSenderGone(const content::GlobalRenderFrameHostId& sender);

  // The zoom requests of the page's renderer frames (web_page_renderer_zoom.cc). A temporary level applies at
  // once, brought within the page's zoom range (the levels of the factors 0.25, the smallest a page
  // takes, to 5); a level that is not a number is refused. The query answers the page's level.
  void SetTemporaryZoomLevel(double level);
  void GetZoomLevelForRenderer(base::OnceCallback<void(double)> reply);
  // A frame of the page laid out its document with content for the first time (web_page_notices.cc).
  void OnFirstNonEmptyLayout(content::RenderFrameHost* frame);

  // The window side (web_page_window.cc). The windows that show the page hear of it through these
  // observers; removing one from an empty list does nothing.
  void AddObserver(WebPageObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(WebPageObserver* observer);
  // The native window that shows the page: null for none and once it has gone. Setting it links the engine
  // page to it and makes the page one of its background-throttling sources; null unlinks.
  browser::PlatformWindow* owner_window() const { return owner_window_.get(); }
  void SetOwnerWindow(browser::PlatformWindow* window);
  // The view that shows the page; a web-contents view wraps it. Null for a page that only observes its
  // engine page (it is someone else's to show).
  views::View* page_view() const { return page_view_.get(); }
  // Marks the main frame as activated by the user, so that its before-unload listeners count as wanted.
  void NotifyUserActivation();
  // The colour the page is drawn on; without one, the page type's default (transparent for browser views and
  // embedded web views that use the guest colours, opaque white otherwise).
  void SetBackgroundColor(std::optional<uint32_t> color);
  // The page's draggable regions in its view's coordinates; null while it has none.
  const gfx::Region* GetDraggableRegion() const { return draggable_region_.get(); }
  void SetDraggableRegion(std::unique_ptr<gfx::Region> region) { draggable_region_ = std::move(region); }
  // browser::BackgroundThrottlingSource:
  bool GetBackgroundThrottling() const override { return background_throttling_; }
  // Developer tools (web_page_devtools.cc); nothing for a remote page, which has no host.
  void OpenDevTools(binding::CallArguments* args);
  void CloseDevTools();
  bool IsDevToolsOpened();
  bool IsDevToolsFocused();
  void ToggleDevTools();
  std::u16string GetDevToolsTitle();
  void SetDevToolsTitle(const std::u16string& title);
  void InspectElement(int32_t x, int32_t y);
  void InspectSharedWorkerById(const std::string& id);
  // [{ id, url }] of the shared workers' agents.
  v8::Local<v8::Value> GetAllSharedWorkers(v8::Isolate* isolate);
  void InspectSharedWorker();
  void InspectServiceWorker();
  // Null for a remote page.
  browser::DevToolsHost* devtools_host() const { return devtools_host_.get(); }
  // The front end's eye dropper while it is active.
  browser::EyeDropper* eye_dropper() const { return eye_dropper_.get(); }
  // The front end's folders (web_page_devtools_files.cc): a path, not empty.
  void AddDevToolsFileSystem(binding::CallArguments* args);
  void RemoveDevToolsFileSystem(binding::CallArguments* args);

  // Printing (web_page_printing.cc): to a printer with settings from `[options[, callback(success, reason)]]`,
  // or to PDF bytes.
  void Print(binding::CallArguments* args);
  v8::Local<v8::Promise> PrintToPdf(v8::Isolate* isolate, const base::Value& options);

  // The main frame's handle, or null (web_page_frames.cc).
  v8::Local<v8::Value> GetMainFrame(v8::Isolate* isolate);

  // The dictionary the page's preferences last built for its renderer, or null.
  v8::Local<v8::Value> GetLastWebPreferences(v8::Isolate* isolate);

  // The session's preload scripts, then the page's own.
  std::vector<base::FilePath> GetPreloadPaths();

  base::WeakPtr<WebPage> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // Requests (web_page_requests.cc). A frame of this page asked for a window: the new-window event.
  void EmitNewWindowRequest(const std::string& url, const std::string& frame_name,
                            content::WindowOpenDisposition disposition, const std::string& features,
                            const content::Referrer& referrer, const scoped_refptr<net::ResourceRequestBody>& body);
  // The preferences of the next page this page opens (one page only).
  void SetNextChildPreferences(binding::Dictionary preferences);

  // Operations (web_page_operations.cc).
  // The window object given makes its native window the page's owner; anything else, or nothing, detaches
  // the page from its window.
  void SetOwnerWindowFromScript(binding::CallArguments* args);
  // The owner window's object, or null.
  v8::Local<v8::Value> GetOwnerWindowObject(v8::Isolate* isolate);
  void SetBackgroundThrottling(bool allowed);
  bool IsCrashed();
  void CrashRenderer();
  v8::Local<v8::Promise> SavePage(v8::Isolate* isolate, const base::FilePath& path, content::SavePageType type);
  void SetAudioMuted(bool muted);
  bool IsAudioMuted();
  bool IsCurrentlyAudible();
  void SetNoKeyForwarding(bool ignore);
  void EnableDeviceEmulation(const content::DeviceEmulationParams& params);
  void DisableDeviceEmulation();
  // The memory figures of the main frame's renderer, as the process object's getProcessMemoryInfo gives its
  // own.
  v8::Local<v8::Promise> GetProcessMemoryInfo(v8::Isolate* isolate);
  // A picture of what the page shows (web_page_capture.cc): `[rect[, options]]`, a promise of an image.
  v8::Local<v8::Promise> CapturePage(binding::CallArguments* args);
  // Whether a capture holds the page now (one of CapturePage's, say).
  bool QueryPageState();
  // A capture stream of this page for `requester`'s main frame: its id, or "" when either has no main frame
  // served by a renderer.
  std::string GetMediaSourceId(WebPage* requester);
  std::string GetRendererPolicyText();
  void SetRendererPolicyText(const std::string& text);
  v8::Local<v8::Value> GetRendererPortRange(v8::Isolate* isolate);
  void SetRendererPortRange(binding::CallArguments* args);

  // Offscreen painting (web_page_offscreen.cc); nothing, false or 0 for a page without an offscreen view.
  void StartPainting();
  void StopPainting();
  bool IsPainting();
  void SetFrameRate(int32_t frame_rate);
  int32_t GetFrameRate();
  // An offscreen page paints its whole view anew.
  void Invalidate();
  // The offscreen view that draws the page: pages made offscreen, and embedded web views of offscreen pages.
  browser::OffscreenContentsView* offscreen_contents_view() const;
  // Frames of the page: `[onlyDirty, ]callback(image, dirtyRect)` until the subscription ends.
  void BeginFrameSubscription(binding::CallArguments* args);
  void EndFrameSubscription();

  // Embedded web views (web_page_embedding.cc): the page attaches to the frame `routing_id` of `embedder`'s
  // main-frame process; the page that embeds it, or null.
  void AttachToEmbedder(WebPage* embedder, int32_t routing_id);
  v8::Local<v8::Value> GetEmbedderPage(v8::Isolate* isolate);
  WebPage* embedder() const { return embedder_.get(); }
  bool attached() const { return attached_; }

  // Editing, find, input and zoom (web_page_editing.cc, web_page_input.cc, web_page_zoom.cc).
  template <content::WebContents::EditCommand kCommand>
  void RunEditingCommand() {
    if (web_contents()) web_contents()->RunEditCommand(kCommand);
  }
  void AdjustSelection(binding::CallArguments* args);
  template <void (content::WebContents::*kCommand)(const std::u16string&)>
  void RunTextCommand(const std::u16string& text) {
    if (web_contents()) (web_contents()->*kCommand)(text);
  }
  uint32_t FindInPage(binding::CallArguments* args);
  void StopFindInPage(content::StopFindAction action);
  void RunPageCommand();
  bool IsViewActive();
  void SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> event);
  // Drags files out of the page; returns when the drag has ended (tasks run meanwhile).
  void StartDrag(binding::ErrorRaiser errors, binding::Dictionary options);
  void SetZoomLevel(double level);
  double GetZoomLevel();
  void SetZoomFactor(binding::ErrorRaiser errors, double factor);
  double GetZoomFactor();

  // Members of pages shown in other pages and windows, and of their inspection (web_page_members.cc).
  // Reloads the frame that has the focus; nothing without one.
  void RunFrameNodeCommand();
  // Copies the image at (x, y) of the main frame.
  void RunFramePointCommand(int32_t x, int32_t y);
  // Moves the page to the window that shows `other`; nothing when no window shows it.
  void MoveToWindowOf(WebPage* other);
  // `other` becomes the front end of the page's developer tools, unless they have a front end of their own.
  void SetDevToolsPage(WebPage* other);
  // The native handle of the window that shows the page, as 8 little-endian bytes (0 without one); null
  // when no buffer can be made.
  v8::Local<v8::Value> GetNativeViewHandle(v8::Isolate* isolate);
  // Writes a heap snapshot of the main frame's renderer into the file at `path`.
  v8::Local<v8::Promise> TakeHeapSnapshot(v8::Isolate* isolate, const base::FilePath& path);
  // "animate", "animateOnce" or "noAnimation"; the page's settings are sent again.
  void SetImageAnimationPolicy(const std::string& policy);
  // Its developer tools' front end, the frame that opened it; or null.
  v8::Local<v8::Value> GetDevToolsPage(v8::Isolate* isolate);
  // The page's debugger (web_page_debugger.cc): the same object on every read, made on the first; undefined
  // when it cannot be made.
  v8::Local<v8::Value> GetDebugger(v8::Isolate* isolate);
  v8::Local<v8::Value> GetFrameProperty(v8::Isolate* isolate);

  // Full screen (web_page_fullscreen.cc): the page's own state, what its events and its owner window hear,
  // and the switch that puts the owner window into full screen or out of it for the page's document.
  void SetHtmlFullScreen(bool enter);
  void SetHtmlApiFullscreen(bool enter);
  bool IsHtmlFullScreen() const { return html_fullscreen_; }
  // Full screen ended from outside the page (its window left full screen): the page's document leaves it
  // too, and the page's events tell so. Nothing for an engine page without a page object.
  static void LeaveFullScreenFromOutside(content::WebContents* contents);

  // Emits a navigation event: (URL, in place, main frame, process id, routing id), with the URL, in-place and
  // main-frame flags on the event object too. True when a listener prevented the default.
  bool EmitNavigationEvent(std::string_view name, content::NavigationHandle* handle);
  // The engine's short text of a network error code ("ERR_FILE_NOT_FOUND").
  static std::string ErrorDescription(int error_code);

 protected:
  // content::WebContentsObserver:
  // The frames' handles follow their frames (web_page_frames.cc).
  void RenderFrameCreated(content::RenderFrameHost* frame) override;
  void RenderFrameDeleted(content::RenderFrameHost* frame) override;
  void RenderFrameHostChanged(content::RenderFrameHost* old_host, content::RenderFrameHost* new_host) override;
  void FrameDeleted(int frame_tree_node_id) override;
  void DidStartLoading() override;
  void DidStopLoading() override;
  void DidStartNavigation(content::NavigationHandle* handle) override;
  void DidRedirectNavigation(content::NavigationHandle* handle) override;
  void DidFinishNavigation(content::NavigationHandle* handle) override;
  void DOMContentLoaded(content::RenderFrameHost* frame) override;
  void DidFinishLoad(content::RenderFrameHost* frame, const net::Url& validated_url) override;
  void DidFailLoad(content::RenderFrameHost* frame, const net::Url& validated_url, int error_code) override;
  void TitleWasSet(content::NavigationEntry* entry) override;
  void PrimaryMainFrameRenderProcessGone(base::TerminationStatus status) override;
  void RenderViewDeleted(content::RenderViewHost* render_view_host) override;
  void NavigationEntryCommitted(const content::LoadCommittedDetails& details) override;
  void OnAudioStateChanged(bool audible) override;
  void MediaStartedPlaying() override;
  void MediaStoppedPlaying() override;
  void PluginCrashed(const base::FilePath& plugin_path, int32_t plugin_pid) override;
  void OnWebContentsFocused(content::RenderWidgetHost* widget) override;
  void OnWebContentsLostFocus(content::RenderWidgetHost* widget) override;
  void DidChangeThemeColor() override;
  void DidUpdateFaviconURL(content::RenderFrameHost* frame,
                           const std::vector<content::FaviconURL>& candidates) override;
  void WebContentsDestroyed() override;

  // content::WebContentsDelegate:
  // The page asked to close (window.close(), or a close its before-unload listeners let go): the close
  // event, then the page goes.
  bool DidAddMessageToConsole(content::WebContents* source, content::RenderFrameHost* frame,
                              content::ConsoleMessageLevel level, const std::u16string& message, int32_t line_no,
                              const std::u16string& source_id) override;
  void UpdateTargetURL(content::WebContents* source, const net::Url& url) override;
  void ContentsZoomChange(bool zoom_in) override;
  bool HandleContextMenu(content::RenderFrameHost& frame, const content::ContextMenuParams& params) override;
  void CloseContents(content::WebContents* source) override;
  // The before-unload listeners answered a close (proceed: the page may go); a listener of the event that
  // prevents it keeps the page.
  void BeforeUnloadFired(content::WebContents* source, bool proceed, bool* proceed_to_fire_unload) override;
  // content::WebContentsDelegate, the page's requests (web_page_requests.cc):
  content::WebContents* OpenURLFromTab(content::WebContents* source, const content::OpenURLParams& params) override;
  bool IsWebContentsCreationOverridden(content::RenderFrameHost* opener, const net::Url& target_url,
                                       const std::string& frame_name, const content::WindowFeatures& features,
                                       content::WindowOpenDisposition disposition, const content::Referrer& referrer,
                                       const scoped_refptr<net::ResourceRequestBody>& body) override;
  void WebContentsCreated(content::WebContents* source, content::RenderFrameHost* opener, const std::string& frame_name,
                          const net::Url& target_url, content::WebContents* new_contents) override;
  void AddNewContents(content::WebContents* source, std::unique_ptr<content::WebContents> new_contents,
                      const net::Url& target_url, content::WindowOpenDisposition disposition,
                      const content::WindowFeatures& features, bool user_gesture, bool* was_blocked) override;
  void SetContentsBounds(content::WebContents* source, const gfx::Rect& bounds) override;
  // The owner window's bounds.
  gfx::Rect GetContentsBounds(content::WebContents* source) override;
  void ActivateContents(content::WebContents* contents) override;
  void RendererUnresponsive(content::WebContents* source, content::RenderWidgetHost* widget) override;
  void RendererResponsive(content::WebContents* source, content::RenderWidgetHost* widget) override;
  content::KeyboardEventProcessingResult PreHandleKeyboardEvent(content::WebContents* source,
                                                                const content::NativeKeyboardEvent& event) override;
  bool HandleKeyboardEvent(content::WebContents* source, const content::NativeKeyboardEvent& event) override;
  void FindReply(content::WebContents* source, int request_id, int number_of_matches, const gfx::Rect& selection_rect,
                 int active_match_ordinal, bool final_update) override;
  content::JavaScriptDialogManager* GetJavaScriptDialogManager(content::WebContents* source) override { return this; }
  // content::WebContentsDelegate, full screen, input locks and media (web_page_fullscreen.cc):
  void EnterFullscreenModeForTab(content::RenderFrameHost* requesting_frame,
                                 const content::FullscreenOptions& options) override;
  void ExitFullscreenModeForTab(content::WebContents* contents) override;
  bool IsFullscreenForTabOrPending(const content::WebContents* contents) override;
  void RequestPointerLock(content::WebContents* contents, bool user_gesture, bool last_unlocked_by_target) override;
  void LostPointerLock() override;
  void RequestKeyboardLock(content::WebContents* contents, bool esc_key_locked) override;
  void CancelKeyboardLockRequest(content::WebContents* contents) override;
  void RequestMediaAccessPermission(content::WebContents* contents, const content::MediaStreamRequest& request,
                                    content::MediaResponseCallback callback) override;
  bool CheckMediaAccessPermission(content::RenderFrameHost* frame, const net::Origin& security_origin,
                                  content::MediaStreamType type) override;
  // The record stored on the engine page, made on the first request.
  content::MediaStreamRecord* GetMediaStreamRecord(content::WebContents* contents) override;
  // content::WebContentsDelegate (web_page_requests.cc): a page shares nothing; the document hears the refusal.
  void RequestShare(content::WebContents* source, const content::ShareRequest& request,
                    base::OnceCallback<void(bool)> callback) override;

  // content::ExclusiveAccessContext:
  content::WebContents* GetWebContentsForExclusiveAccess() override { return web_contents(); }
  bool IsFullscreenForTabContent() override;

  // content::JavaScriptDialogManager (web_page_dialogs.cc):
  void RunJavaScriptDialog(content::WebContents* web_contents, content::RenderFrameHost* frame,
                           content::JavaScriptDialogType type, const std::u16string& message,
                           const std::u16string& default_prompt, DialogClosedCallback callback) override;
  void RunBeforeUnloadDialog(content::WebContents* web_contents, content::RenderFrameHost* frame, bool is_reload,
                             DialogClosedCallback callback) override;

  // content::RenderWidgetHost::InputEventObserver (web_page_input.cc):
  void OnInputEvent(const content::InputEvent& event) override;

  // views::ViewObserver: the engine's widget view takes the bounds of the page's view (web_page_offscreen.cc).
  void OnViewBoundsChanged(views::View* observed_view) override;

  // browser::DevToolsHost::Delegate:
  void DevToolsOpened() override;
  void DevToolsClosed() override;
  void DevToolsAddFileSystem(const std::string& type, const base::FilePath& path) override;
  void DevToolsRemoveFileSystem(const base::FilePath& path) override;
  void DevToolsRequestFileSystems() override;
  void DevToolsSaveToFile(const std::string& url, const std::string& content, bool save_as, bool base64) override;
  void DevToolsAppendToFile(const std::string& url, const std::string& content) override;
  void DevToolsIndexPath(int request_id, const std::string& path, const std::string& excluded_json) override;
  void DevToolsStopIndexing(int request_id) override;
  void DevToolsSearchInPath(int request_id, const std::string& path, const std::string& query) override;
  void DevToolsSetEyeDropperActive(bool active) override;
  void DevToolsReloadPage() override;
  void DevToolsFocused() override;

 private:
  friend class WebPageTemplate;

  // Adopts `web_contents`, which someone else owns.
  WebPage(v8::Isolate* isolate, content::WebContents* web_contents);
  // Makes its engine page from `options`.
  WebPage(v8::Isolate* isolate, binding::Dictionary options);
  // Takes an engine page the engine made for a window request, as a page of `type`.
  WebPage(v8::Isolate* isolate, std::unique_ptr<content::WebContents> web_contents, PageType type);
  // The page, with its wrapper, of an engine page made for a window request; empty when no wrapper could be
  // made (the engine page is gone then).
  static std::pair<v8::Local<v8::Object>, WebPage*> CreateFromNewContents(
      v8::Isolate* isolate, std::unique_ptr<content::WebContents> web_contents, PageType type);

  // The script constructor.
  static void New(binding::CallArguments* args);
  // Calls the wrapper's initialisation method (inherited members count); a throw is reported as uncaught.
  static void CallInitMethod(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  // Makes the wrapper of a page made by native code.
  static v8::Local<v8::Object> MakeWrapper(v8::Isolate* isolate, WebPage* page);

  // What every page that owns its engine page does with it; `options` are the page's construction options.
  void InitWithOwnedContents(std::unique_ptr<content::WebContents> web_contents, binding::Dictionary options);
  void WriteEngineLink();
  // The event object of a message; empty (an awaited answer given the page-gone error) without a wrapper.
  gin::Handle<binding::EventObject> CreateIpcEvent(content::RenderFrameHost* sender,
                                                   IpcReplyChannel::ReplyCallback reply);
  bool EmitIpcEvent(std::string_view name, content::RenderFrameHost* sender, IpcReplyChannel::ReplyCallback reply,
                    bool internal, const std::string& channel, const ipc::CloneableMessage& message);
  // Every answer still awaited gets the never-answered error.
  void AnswerPendingReplies();
  // The process warning of a failed load.
  void EmitLoadWarning(const std::string& url, const std::string& description);
  // The answers of indexing, searching and the eye dropper (web_page_devtools_indexing.cc).
  void OnDevToolsIndexingTotalWork(int request_id, const std::string& path, int total);
  void OnDevToolsIndexingWorked(int request_id, const std::string& path, int worked);
  void OnDevToolsIndexingDone(int request_id, const std::string& path);
  void OnDevToolsSearchCompleted(int request_id, const std::string& path, std::vector<std::string> files);
  void OnDevToolsColorPicked(int red, int green, int blue, int alpha);
  // The page whose profile holds the front end's folders: the DevTools page, else this one.
  content::WebContents* DevToolsProfilePage() const;
  // "DevToolsAPI".`function`(...arguments) on the front end, when there is one.
  void CallFrontEnd(const std::string& function, std::vector<base::Value> arguments);
  // Opens the front end with the default options and attaches it to the first agent of `type` (and `id`).
  void InspectWorker(const std::string& type, const std::string& id);
  // The engine page's destroyed notice, also run directly by teardown for engine pages the page gives back.
  void HandleEngineContentsDestroyed();
  // The frames go with the engine page: their handles are destroyed.
  void DestroyFrameHandles();
  // Whether the page's script object has a listener of `name`.
  bool HasListeners(std::string_view name);
  // Every dialog still waiting for its answer gets (false, "").
  void AnswerPendingDialogs();
  // The offscreen view of a new engine page, put into `params`; it paints for this page.
  browser::OffscreenContentsView* CreateOffscreenView(bool transparent, content::WebContents::CreateParams* params);
  // A frame the offscreen view painted: the paint event.
  void EmitPaint(const gfx::Rect& damage, const gfx::Bitmap& bitmap);
  // Gives the main frame's widget view the page's view's bounds, when the page's view has some.
  void ApplyViewBoundsToWidget();
  // Observes the input of the main frame's widget (once per widget).
  void ObserveMainFrameWidget();
  void StopObservingWidget();

  // The permission answers of full screen and of the input locks.
  void OnFullscreenPermission(content::GlobalRenderFrameHostId frame, content::FullscreenOptions options, bool granted);
  void OnPointerLockPermission(bool user_gesture, bool last_unlocked_by_target, bool granted);
  void OnKeyboardLockPermission(bool esc_key_locked, bool granted);
  // Tells the renderer of the page's main frame whether it shows full screen now.
  void ResendVisualProperties();
  // The owner window left full screen; unless the page itself made it leave, the page's document leaves too.
  void OnOwnerWindowLeftFullScreen();

  // A window request between the engine's question whether it may make the page and its making it.
  struct PendingWindowRequest {
    net::Url target_url;
    std::string frame_name;
    content::Referrer referrer;
    std::string raw_features;
    scoped_refptr<net::ResourceRequestBody> body;
  };

  v8::Isolate* const isolate_;
  PageType type_;
  int32_t id_ = 0;
  bool background_throttling_ = true;
  bool devtools_enabled_ = true;
  bool use_guest_default_color_ = true;
  v8::Global<v8::Object> session_;
  browser::SessionContext* session_context_ = nullptr;
  // Set while the page owns its engine page.
  std::unique_ptr<content::WebContents> owned_contents_;
  bool in_teardown_ = false;
  // The answers still awaited, with the frame whose message awaits each.
  struct PendingReply {
    base::WeakPtr<IpcReplyChannel> channel;
    content::GlobalRenderFrameHostId sender;
  };
  std::vector<PendingReply> pending_replies_;
  // The host of the developer-tools front end (not for remote pages) and the front end's page object.
  std::unique_ptr<browser::DevToolsHost> devtools_host_;
  v8::Global<v8::Object> devtools_page_;
  // The page's debugger, made on the first read of its property.
  v8::Global<v8::Object> debugger_;
  // The front end's saved files by URL, and the runner their writes go to, in posting order.
  std::map<std::string, base::FilePath> saved_files_;
  scoped_refptr<base::SequencedTaskRunner> file_task_runner_;
  // The front end's folder indexing by request id, and its eye dropper.
  scoped_refptr<browser::FileSystemIndexer> indexer_;
  std::map<int, scoped_refptr<browser::FileSystemIndexer::Job>> indexing_jobs_;
  std::unique_ptr<browser::EyeDropper> eye_dropper_;
  base::ObserverList<WebPageObserver> observers_;
  base::WeakPtr<browser::PlatformWindow> owner_window_;
  // Goes after the engine page, as the view that shows it.
  std::unique_ptr<views::View> page_view_;
  // Owned by the engine page (its view); null without one, and once the engine page has gone.
  browser::OffscreenContentsView* offscreen_view_ = nullptr;
  // Embedded web views: the page that embeds this one, whether it attached, and the guest's side.
  base::WeakPtr<WebPage> embedder_;
  bool attached_ = false;
  std::unique_ptr<browser::EmbeddedViewGuestDelegate> guest_delegate_;
  // While a frame subscription runs.
  std::unique_ptr<browser::FrameCaptureSubscriber> frame_subscriber_;
  std::unique_ptr<gfx::Region> draggable_region_;
  // The options of the next page this page opens, used once.
  v8::Global<v8::Object> next_child_preferences_;
  std::unique_ptr<PendingWindowRequest> pending_window_request_;
  // The answers of dialogs shown and not answered yet.
  std::vector<std::weak_ptr<DialogClosedCallback>> pending_dialogs_;
  // The widget whose input the page hears; null when none.
  content::RenderWidgetHost* observed_widget_ = nullptr;
  uint32_t find_request_id_ = 0;
  std::optional<content::DeviceEmulationParams> device_emulation_;
  // The page's document is full screen; it did so in a window that already was (so leaving keeps the
  // window full screen).
  bool html_fullscreen_ = false;
  bool fullscreen_entered_in_fullscreen_window_ = false;
  // Set while the page itself puts its owner window into full screen or out of it.
  bool changing_window_fullscreen_ = false;
  browser::FullScreenLeaveWatch owner_window_leave_watch_{
      base::BindRepeating(&WebPage::OnOwnerWindowLeftFullScreen, base::Unretained(this))};
  content::ExclusiveAccessManager exclusive_access_manager_{this};
  base::WeakPtrFactory<WebPage> weak_factory_{this};
};

}  // namespace api
