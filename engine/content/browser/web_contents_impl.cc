/*
 * Runs one page on the UI thread: it owns the frame tree and view host, may share a renderer
 * process with its opener, and turns renderer notices into observer and delegate calls. A load
 * passes through StartNavigation, EnsureRenderer, StartFetch and CommitNavigation, then returns
 * from the renderer in OnDidCommitNavigation, and FinishNavigation ends it. Observers and
 * delegates may delete the page during a call, so the helpers that notify return false once it is
 * gone, and the caller must then leave without touching a member. Renderer notices are paused
 * while a document loads, and that pause needs one matching resume however the navigation ends.
 */
#include "engine/content/browser/web_contents_impl.h"

#include <map>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/download/download_manager_delegate.h"
#include "engine/content/browser/page_request_observer.h"
#include "engine/content/browser/privileged_ui_url.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/content/browser/save_page_job.h"
#include "engine/content/browser/window_features_parser.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/frame_settings_transfer.h"
#include "engine/content/common/web_preferences.h"
#include "engine/net/data_url.h"
#include "engine/net/file_url_loader_factory.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/net_errors.h"
#include "engine/ui/gfx/document_painter.h"
#include "engine/ui/gfx/multi_scale_image.h"
#include "engine/ui/gfx/multi_scale_image_operations.h"
#include "engine/ui/native_theme/native_theme.h"

namespace content {

namespace {

// Maps the root node of each page's frame tree to the page. The constructor adds the entry and the
// destructor erases it; other nodes are found by climbing to their root first. NoDestructor keeps
// the map alive through process exit, so a page destroyed late can still erase itself.
std::map<const FrameTreeNode*, WebContentsImpl*>& PagesByRoot() {
  static base::NoDestructor<std::map<const FrameTreeNode*, WebContentsImpl*>> pages;
  return *pages;
}

// Null when no content client is installed or it has no browser part. Callers test the result each
// time and fall back to the engine's own behaviour.
ContentBrowserClient* BrowserClient() {
  ContentClient* client = GetContentClient();
  return client ? client->browser() : nullptr;
}

// A dialog's answer, given exactly once: the manager's (success, text), or (false, "") when the manager lets
// the callback go unrun.
class DialogAnswer : public base::RefCounted<DialogAnswer> {
 public:
  explicit DialogAnswer(JavaScriptDialogManager::DialogClosedCallback reply) : reply_(std::move(reply)) {}
  void Run(bool success, const std::u16string& input) {
    // Running through std::move empties reply_, so the destructor's call after a normal answer
    // finds nothing left to run. That is what keeps the answer to one.
    if (reply_) std::move(reply_).Run(success, input);
  }
  // The returned callback holds the only reference to the DialogAnswer. Running it passes the
  // answer on; dropping it unrun releases that reference, and the destructor then answers (false,
  // ""). The renderer therefore gets a reply even from a path that simply returns.
  static JavaScriptDialogManager::DialogClosedCallback Wrap(JavaScriptDialogManager::DialogClosedCallback reply) {
    return base::BindOnce(&DialogAnswer::Run, base::MakeRefCounted<DialogAnswer>(std::move(reply)));
  }

 private:
  friend class base::RefCounted<DialogAnswer>;
  ~DialogAnswer() { Run(false, std::u16string()); }
  JavaScriptDialogManager::DialogClosedCallback reply_;
};

constexpr char kAboutBlank[] = "about:blank";

}  // namespace

WebContents::CreateParams::CreateParams(BrowserContext* context) : browser_context(context) {}
WebContents::CreateParams::CreateParams(CreateParams&&) noexcept = default;
WebContents::CreateParams& WebContents::CreateParams::operator=(CreateParams&&) noexcept = default;
WebContents::CreateParams::~CreateParams() = default;

std::unique_ptr<WebContents> WebContents::Create(CreateParams params) {
  return std::make_unique<WebContentsImpl>(std::move(params));
}

WebContents* WebContents::FromRenderFrameHost(RenderFrameHost* render_frame_host) {
  if (!render_frame_host) return nullptr;
  return static_cast<RenderFrameHostImpl*>(render_frame_host)->page();
}

// Null when the id no longer names a node. An id can thus be kept across tasks where a node
// pointer could dangle.
WebContents* WebContents::FromFrameTreeNodeId(int frame_tree_node_id) {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(frame_tree_node_id);
  return node ? WebContentsImpl::FromFrameTreeNode(node) : nullptr;
}

// Only roots are keys of the map, so the climb has to reach the top before the lookup. The node
// must not be null. The result is null for a tree whose page has already erased itself, as happens
// while the destructor takes the tree down.
WebContentsImpl* WebContentsImpl::FromFrameTreeNode(const FrameTreeNode* node) {
  while (node->parent()) node = node->parent();
  auto found = PagesByRoot().find(node);
  return found == PagesByRoot().end() ? nullptr : found->second;
}

// The page has a current main frame host from the start, even with no renderer behind it, so code
// elsewhere reads root_->current_frame_host() without a null test. What may be missing is the
// process and a live renderer frame; those come with the first navigation.
WebContentsImpl::WebContentsImpl(CreateParams params)
    : browser_context_(params.browser_context),
      view_(std::move(params.view)),
      root_(std::make_unique<FrameTreeNode>(nullptr, std::string())),
      controller_(this),
      hidden_(params.initially_hidden) {
  DCHECK_CURRENTLY_ON(BrowserThread::UI);
  PagesByRoot().emplace(root_.get(), this);
  ui::NativeTheme::GetInstanceForWeb()->AddObserver(this);
  if (params.opener) {
    auto* opener = static_cast<WebContentsImpl*>(params.opener);
    // An opened page joins its opener's renderer only while that renderer still runs. Otherwise
    // process_ stays null and EnsureRenderer starts a new one at the first navigation.
    if (opener->process_ && !opener->process_->HasExited()) process_ = opener->process_;
    RenderFrameHost* opener_frame = params.opener_frame ? params.opener_frame : opener->GetPrimaryMainFrame();
    // The opener is kept as a global id, not a pointer, because its frame can go before this page
    // does. A frame without a process is not recorded, which leaves child_id at zero, and
    // GetOpener reads that as no opener.
    if (opener_frame->GetProcess()) opener_frame_ = opener_frame->GetGlobalId();
  }
  if (process_) {
    process_->AddObserver(this);
    root_->SetCurrentFrameHost(
        std::make_unique<RenderFrameHostImpl>(this, root_.get(), process_.get(), process_->GetNextRoutingID()));
  } else {
    // A placeholder host with no process and routing id 0. EnsureRenderer swaps it for a real one,
    // and as it was never live, no RenderFrameDeleted is sent for it.
    root_->SetCurrentFrameHost(std::make_unique<RenderFrameHostImpl>(this, root_.get(), nullptr, 0));
  }
}

// The order matters: observers hear the news while the tree, view and process still exist, then
// the renderer is told, then the tree and view host go, and the process reference goes after them
// because the frame and view hosts hold a raw pointer to the process.
WebContentsImpl::~WebContentsImpl() {
  is_being_destroyed_ = true;
  ui::NativeTheme::GetInstanceForWeb()->RemoveObserver(this);
  for (WebContentsObserver& observer : observers_) observer.WebContentsDestroyed();
  // A separate pass after the notice: each observer is cut off from the page and taken off the
  // list, so one that outlives the page keeps no pointer to it.
  for (WebContentsObserver& observer : observers_) {
    observer.ResetWebContents();
    observers_.RemoveObserver(&observer);
  }
  RenderFrameHostImpl* main_frame = root_->current_frame_host();
  // The renderer may go on serving other pages that share it, so dropping the process reference
  // alone would not remove this page's frame there. It is told to delete the main frame
  // explicitly.
  if (process_ && main_frame->IsRenderFrameLive() && process_->renderer()) {
    process_->renderer()->DeleteFrame(main_frame->GetRoutingID());
  }
  subresource_fetches_.clear();
  // The key is the root's address, so it is erased before the root is freed. Left in place, a
  // later node allocated at the same address would resolve to this dead page.
  PagesByRoot().erase(root_.get());
  root_.reset();
  render_view_host_.reset();
  // A shared process can outlive the page and would otherwise send its exit notice to a freed
  // observer.
  if (process_) process_->RemoveObserver(this);
  process_.reset();
  ClearAllUserData();
}

// Calls notify for each observer and returns false as soon as one of them has deleted the page.
// The loop must stop right there, since observers_ died with the page. True says only that the
// page is still alive: a frame or navigation may have gone, so callers guard those with weak
// pointers of their own.
template <typename Notify>
bool WebContentsImpl::NotifyObservers(Notify notify) {
  base::WeakPtr<WebContentsImpl> alive = GetWeakPtr();
  for (WebContentsObserver& observer : observers_) {
    notify(observer);
    if (!alive) return false;
  }
  return true;
}

// Node ids are global to all pages, so a node found by id may belong to another one. The
// comparison with this page keeps that page's frames from being handed out here.
RenderFrameHost* WebContentsImpl::UnsafeFindFrameByFrameTreeNodeId(int frame_tree_node_id) const {
  FrameTreeNode* node = FrameTreeNode::GloballyFindByID(frame_tree_node_id);
  if (!node || FromFrameTreeNode(node) != this) return nullptr;
  return node->current_frame_host();
}

void WebContentsImpl::ForEachRenderFrameHost(const base::RepeatingCallback<void(RenderFrameHost*)>& callback) {
  root_->current_frame_host()->ForEachRenderFrameHost(callback);
}

RenderWidgetHostView* WebContentsImpl::GetRenderWidgetHostView() const {
  return render_view_host_ ? render_view_host_->GetWidget()->GetView() : nullptr;
}

void WebContentsImpl::CopyFromSurface(const gfx::Rect& source, const gfx::Size& output_size,
                                      CopyFromSurfaceCallback callback) {
  RenderFrameHost* frame = GetPrimaryMainFrame();
  if (!frame || source.IsEmpty() || output_size.IsEmpty()) {
    // Even the immediate failure is answered from a task, so the callback never runs before this
    // method has returned to its caller.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](CopyFromSurfaceCallback callback) { std::move(callback).Run(std::nullopt); }, std::move(callback)));
    return;
  }
  // The stand-in's surface is its document drawn anew, laid out for the view's size as the renderer lays it
  // out: the view's top left part down to the source's far corner, at the output's scale, then cut to the source.
  RenderWidgetHostView* view = GetRenderWidgetHostView();
  const gfx::Size viewport = view ? view->GetViewBounds().size() : gfx::Size();
  // All the lambda needs, the base colour included, is bound by value. It never touches the page,
  // so the answer can still be painted and delivered if the page goes while the renderer gathers
  // the content.
  frame->GetDocumentContent(base::BindOnce(
      [](gfx::Rect source, gfx::Size output_size, gfx::Size viewport, std::optional<uint32_t> base_color,
         CopyFromSurfaceCallback callback, std::optional<gfx::DocumentContent> content) {
        if (!content) return std::move(callback).Run(std::nullopt);
        // A document without a background of its own shows on the page's base colour.
        if (!content->has_document_background && base_color) content->background_argb = *base_color;
        // The two widths give the scale. A source of 200x100 at (50, 30) with an output 400 wide
        // gives scale 2: the document is painted over 250x130 units, which is 500x260 pixels, and
        // the source is then cut out of that as 400x200 pixels.
        const float scale = static_cast<float>(output_size.width()) / static_cast<float>(source.width());
        std::optional<gfx::Bitmap> whole =
            gfx::DocumentPainter::PaintToBitmap(*content, gfx::Size(source.right(), source.bottom()), scale, viewport);
        if (!whole) return std::move(callback).Run(std::nullopt);
        gfx::MultiScaleImage painted;
        painted.AddRepresentation(gfx::ImageRep(std::move(*whole), scale));
        const gfx::MultiScaleImage part = gfx::SubsetMultiScaleImage(painted, source);
        // A cut that yields nothing has no representation, and front() on an empty list would be
        // undefined, so it is reported as a failed copy.
        if (part.image_reps().empty()) return std::move(callback).Run(std::nullopt);
        std::move(callback).Run(part.image_reps().front().bitmap());
      },
      source, output_size, viewport, page_base_background_color_, std::move(callback)));
}

base::ScopedClosureRunner WebContentsImpl::IncrementCapturerCount(const gfx::Size& /*capture_size*/,
                                                                  bool /*stay_hidden*/, bool /*stay_awake*/,
                                                                  bool /*is_activity*/) {
  // Nothing here throttles hidden pages or lets the machine sleep: the count is all the flags would change.
  ++capturer_count_;
  // The count drops when the returned runner is run or destroyed. Its holder may keep it longer
  // than the page lives, hence the weak pointer.
  return base::ScopedClosureRunner(base::BindOnce(
      [](base::WeakPtr<WebContentsImpl> page) {
        if (page) --page->capturer_count_;
      },
      GetWeakPtr()));
}

// Before the first commit there is no entry to hold a title, so OnTitleChanged stores it in
// initial_title_, which is read here. The result is a reference into the entry or the page; copy
// it if either may go.
const std::u16string& WebContentsImpl::GetTitle() const {
  NavigationEntry* entry = controller_.GetLastCommittedEntry();
  return entry ? entry->GetTitle() : initial_title_;
}

const net::Url& WebContentsImpl::GetLastCommittedURL() const {
  return root_->current_frame_host()->GetLastCommittedURL();
}

const net::Url& WebContentsImpl::GetVisibleURL() const {
  NavigationEntry* entry = controller_.GetVisibleEntry();
  return entry ? entry->GetURL() : GetLastCommittedURL();
}

// Looks at the main frame alone, and is true from the start of its navigation until the commit is
// sent to the renderer. After that the document may still be loading, which is_loading_ tracks.
bool WebContentsImpl::IsWaitingForResponse() const {
  NavigationRequest* request = root_->navigation_request();
  return request && !request->commit_sent();
}

// Ends the navigations of all frames that are still waiting for their document. Observers hear
// each of them finish uncommitted with ERR_ABORTED, and then the page stops loading.
void WebContentsImpl::Stop() {
  for (FrameTreeNode* node = root_.get(); node; node = node->NextInPreOrder(root_.get())) {
    NavigationRequest* request = node->navigation_request();
    // A commit already sent is left to finish. The renderer will answer it, and
    // OnDidCommitNavigation treats an answer with no matching request as a bad message.
    if (!request || request->commit_sent()) continue;
    request->StopFetch();
    request->SetFailed(net::ERR_ABORTED);
    // Undoes the pause that StartFetch took. CommitNavigation, which would have resumed the
    // notices, will not run for this navigation any more.
    if (process_) process_->ResumeNotices();
    if (!FinishNavigation(node)) return;
  }
  // Reached also when the loop ended nothing, so a committed document that is still loading stops
  // counting as loading too.
  SetLoading(false);
}

void WebContentsImpl::WasShown() {
  hidden_ = false;
  occluded_ = false;
  if (render_view_host_) render_view_host_->GetWidget()->WasShown();
}

// hidden_ is stored even when there is no view host: CreateRenderViewHost passes it to the next
// one, and CreateRenderFrame tells a new renderer about it.
void WebContentsImpl::WasHidden() {
  hidden_ = true;
  if (render_view_host_) render_view_host_->GetWidget()->WasHidden();
}

void WebContentsImpl::WasOccluded() { occluded_ = true; }

WebContents::Visibility WebContentsImpl::GetVisibility() const {
  // Hidden wins over occluded. After WasOccluded and then WasHidden the page is kHidden; WasShown
  // clears both flags, so it then becomes kVisible and not kOccluded again.
  if (hidden_) return Visibility::kHidden;
  return occluded_ ? Visibility::kOccluded : Visibility::kVisible;
}

void WebContentsImpl::Focus() {
  if (render_view_host_) render_view_host_->GetWidget()->Focus();
}

void WebContentsImpl::StoreFocus() {
  RenderWidgetHostView* view = GetRenderWidgetHostView();
  stored_focus_ = view && view->HasFocus();
}

void WebContentsImpl::RestoreFocus() {
  // The exchange uses the stored focus up: a second RestoreFocus does nothing until StoreFocus has
  // recorded a focused view again.
  if (std::exchange(stored_focus_, false)) Focus();
}

void WebContentsImpl::SyncRendererPrefs() {
  if (!process_ || !process_->renderer()) return;
  base::Value::Dict prefs;
  prefs.Set("accept_languages", renderer_prefs_.accept_languages);
  prefs.Set("caret_blink_interval_ms", renderer_prefs_.caret_blink_interval_ms);
  // What navigator.userAgent gives: the page's user agent, else the browser client's.
  ContentBrowserClient* client = BrowserClient();
  // The || binds tighter than the ?:, so the page's own string is sent when it is set, and also
  // when there is no client to ask. With neither an override nor a client the user agent sent is
  // empty.
  prefs.Set("user_agent", !ua_override_.ua_string.empty() || !client ? ua_override_.ua_string : client->GetUserAgent());
  std::string json = "{}";
  base::JSONWriter::Write(base::Value(std::move(prefs)), &json);
  process_->renderer()->UpdateRendererPreferences(std::move(json));
  ++renderer_prefs_pushes_;
}

// Only stores the override. The renderer learns of it with the next SyncRendererPrefs.
void WebContentsImpl::SetUserAgentOverride(const UserAgentOverride& ua_override, bool) { ua_override_ = ua_override; }

// Asks the main frame's listeners whether the page may go. With no live renderer to ask, the
// answer is yes, posted as a task so the caller sees the same asynchronous order in both cases.
// Both routes end in OnBeforeUnloadAck through a weak pointer, as the page may be gone by then.
void WebContentsImpl::DispatchBeforeUnload(bool auto_cancel) {
  RenderFrameHostImpl* main_frame = root_->current_frame_host();
  if (!process_ || !process_->renderer() || !main_frame->IsRenderFrameLive()) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&WebContentsImpl::OnBeforeUnloadAck, GetWeakPtr(), true));
    return;
  }
  process_->renderer()->DispatchBeforeUnload(main_frame->GetRoutingID(),
                                             base::BindOnce(&WebContentsImpl::OnBeforeUnloadAck, GetWeakPtr()));
}

// Closes the page, asking its before-unload listeners first when there are any. Otherwise
// CloseContents is called directly, inside this call, and the delegate may delete the page there,
// so a caller must not count on the page afterwards.
void WebContentsImpl::ClosePage() {
  RenderFrameHostImpl* main_frame = root_->current_frame_host();
  if (!NeedToFireBeforeUnloadOrUnloadEvents() || !process_ || !process_->renderer() ||
      !main_frame->IsRenderFrameLive()) {
    if (delegate_) delegate_->CloseContents(this);
    return;
  }
  process_->renderer()->DispatchBeforeUnload(main_frame->GetRoutingID(),
                                             base::BindOnce(&WebContentsImpl::OnBeforeUnloadAck, GetWeakPtr()));
}

// Ends both DispatchBeforeUnload and ClosePage. The delegate can turn a yes into a no through
// proceed_to_close: the page then stays open and observers are not told of a cancelled dialog, as
// the document itself agreed.
void WebContentsImpl::OnBeforeUnloadAck(bool proceed) {
  bool proceed_to_close = proceed;
  base::WeakPtr<WebContentsImpl> alive = GetWeakPtr();
  if (delegate_) delegate_->BeforeUnloadFired(this, proceed, &proceed_to_close);
  if (!alive) return;
  // Tests the document's own answer, not the delegate's. A no from the document ends the attempt
  // here even if the delegate set proceed_to_close to true.
  if (!proceed) {
    NotifyObservers([](WebContentsObserver& o) { o.BeforeUnloadDialogCancelled(); });
    return;
  }
  if (proceed_to_close && delegate_) delegate_->CloseContents(this);
}

// Notifies only on a real change, so repeated calls with the same value are silent. The result
// says whether the page survived the notices, not whether it is loading.
bool WebContentsImpl::SetLoading(bool loading) {
  if (is_loading_ == loading) return true;
  is_loading_ = loading;
  return loading ? NotifyObservers([](WebContentsObserver& o) { o.DidStartLoading(); })
                 : NotifyObservers([](WebContentsObserver& o) { o.DidStopLoading(); });
}

// Makes the host's frame in the renderer with its parent, name and settings. process_ and its
// renderer must exist; nothing here tests for them. A host without a parent is a main frame and
// also receives the page's hidden state.
void WebContentsImpl::CreateRenderFrame(RenderFrameHostImpl* host, std::optional<int32_t> opener_routing_id) {
  RenderFrameHostImpl* parent = static_cast<RenderFrameHostImpl*>(host->GetParent());
  std::optional<int32_t> parent_routing_id;
  if (parent) parent_routing_id = parent->GetRoutingID();
  process_->renderer()->CreateFrame(host->GetRoutingID(), host->GetFrameTreeNodeId(), parent_routing_id,
                                    opener_routing_id, host->GetFrameName(), ComputeFrameSettingsJson());
  // A page's frames start shown.
  if (!parent && hidden_) process_->renderer()->SetPageHidden(host->GetRoutingID(), true);
  // Set after the requests have gone out. Other methods test this flag before they send anything
  // for the frame, and it decides whether a RenderFrameDeleted is due later.
  host->SetRenderFrameCreated(true);
}

// Starts from default preferences and lets the browser client change them. Nothing is cached, so a
// call after the client's answer has changed picks up the new values.
std::string WebContentsImpl::ComputeFrameSettingsJson() {
  WebPreferences preferences;
  if (ContentBrowserClient* client = BrowserClient()) client->OverrideWebPreferences(this, &preferences);
  return FrameSettingsToJson(preferences);
}

// The settings are computed anew on a theme change, so a client whose answer depends on the theme
// gets to give it again.
void WebContentsImpl::OnNativeThemeUpdated(ui::NativeTheme* /*observed_theme*/) { OnWebPreferencesChanged(); }

// One settings string goes to all the page's live frames. Frames that are not live are skipped: a
// main frame gets its settings in CreateRenderFrame when it is made.
void WebContentsImpl::OnWebPreferencesChanged() {
  RendererControl* renderer = process_ && !process_->HasExited() ? process_->renderer() : nullptr;
  if (!renderer) return;
  const std::string settings = ComputeFrameSettingsJson();
  for (FrameTreeNode* node = root_.get(); node; node = node->NextInPreOrder(root_.get())) {
    RenderFrameHostImpl* frame = node->current_frame_host();
    if (frame->IsRenderFrameLive()) renderer->UpdateSettings(frame->GetRoutingID(), settings);
  }
}

void WebContentsImpl::SavePage(const base::FilePath& main_file, const base::FilePath& folder, SavePageType type,
                               base::OnceCallback<void(std::optional<std::string> error)> callback) {
  // The save is one of the profile's downloads: it can be followed and cancelled as they are.
  DownloadManager* manager = DownloadManager::GetForBrowserContext(GetBrowserContext());
  RenderFrameHost* main_frame = GetPrimaryMainFrame();
  RenderProcessHost* process = main_frame ? main_frame->GetProcess() : nullptr;
  DownloadItem* item =
      manager->CreateSavePackageItem(main_frame ? main_frame->GetLastCommittedURL() : net::Url(), main_file,
                                     process ? process->GetID() : 0, process ? main_frame->GetRoutingID() : 0);
  const uint32_t id = item ? item->GetId() : kInvalidDownloadId;
  // The profile outlives its pages, and with it its download manager.
  base::OnceClosure cancel = StartSavePageJob(
      this, main_file, folder, type,
      base::BindOnce(
          [](DownloadManager* manager, uint32_t id, SavePageCallback callback, std::optional<std::string> error) {
            // The completion holds the manager and the item's id, not the page or the item. An
            // item that was removed while the save ran is just not found, and the caller's
            // callback still runs. A save without an error completes the item as successful.
            if (DownloadItem* saving = manager->GetDownload(id)) saving->CompleteSavePackage(!error, 0);
            std::move(callback).Run(std::move(error));
          },
          manager, id, std::move(callback)));
  // Looked up again by id instead of using the earlier pointer, because the item may have gone
  // while the job was being started. Without a cancel closure there is nothing to attach.
  if (DownloadItem* saving = manager->GetDownload(id); saving && cancel) {
    saving->SetSavePackageCanceller(std::move(cancel));
  }
}

RenderFrameHost* WebContentsImpl::GetOpener() const {
  return opener_frame_.child_id ? RenderFrameHost::FromID(opener_frame_) : nullptr;
}

// Focus is known for the view as a whole, so the root's id is given for the entire page, and -1
// when there is no view or it lacks focus.
int WebContentsImpl::GetFocusedFrameTreeNodeId() const {
  RenderWidgetHostView* view = GetRenderWidgetHostView();
  return view && view->HasFocus() ? root_->frame_tree_node_id() : -1;
}

void WebContentsImpl::LogCopyImageAt(RenderFrameHostImpl* /*frame*/, int x, int y) {
  edit_command_log_.push_back("copyImageAt " + std::to_string(x) + " " + std::to_string(y));
}

// Leaves the main frame live in a renderer that fits the URL. A live, fitting renderer is kept as
// it is; a live one that does not fit is left; an exited or missing one is replaced. False means
// that an observer deleted the page on the way.
bool WebContentsImpl::EnsureRenderer(const net::Url& url) {
  RenderFrameHostImpl* current = root_->current_frame_host();
  ContentBrowserClient* client = BrowserClient();
  // Privileged pages and ordinary ones are kept apart in both directions: a renderer whose flag
  // differs from the URL's kind is left even when the client finds it suitable.
  const bool privileged_ui = IsPrivilegedUiUrl(client, url);
  if (process_ && !process_->HasExited() && current->IsRenderFrameLive()) {
    if ((!client || client->IsProcessSuitableForUrl(process_.get(), url)) &&
        process_->serves_privileged_ui() == privileged_ui) {
      return true;
    }
    // The page leaves a renderer that does not fit the URL: its frames there go first, while the renderer's
    // notices still reach them, and the renderer ends when no other page needs it.
    if (!DestroyChildren(root_.get())) return false;
    if (process_->renderer()) process_->renderer()->DeleteFrame(current->GetRoutingID());
  }
  // The ended (or left) renderer's host stays until the main frame's old host, which names it, is gone.
  std::shared_ptr<RenderProcessHost> ended_process;
  // True when the old renderer has ended or when it was live and did not fit. The page stops
  // observing it here, so its later notices no longer arrive.
  if (process_ && (process_->HasExited() || current->IsRenderFrameLive())) {
    process_->RemoveObserver(this);
    ended_process = std::move(process_);
  }
  if (!process_) {
    process_ = std::make_shared<RenderProcessHost>(browser_context_);
    // Set before Init, so the mark is in place when the renderer starts. Later calls compare it
    // with the kind of the URL they are asked to load.
    process_->set_serves_privileged_ui(privileged_ui);
    process_->AddObserver(this);
    process_->Init();
  }
  // The page is about to get a working renderer, so the status of an earlier crash no longer
  // describes it.
  crashed_status_ = base::TERMINATION_STATUS_STILL_RUNNING;
  crashed_error_code_ = 0;
  // Frames below the main frame lived in the ended renderer: they go before the new one starts.
  if (ended_process && !DestroyChildren(root_.get())) return false;

  // A new host of the main frame on this renderer; the swap is told in order: created, changed, deleted.
  auto host = std::make_unique<RenderFrameHostImpl>(this, root_.get(), process_.get(), process_->GetNextRoutingID());
  RenderFrameHostImpl* new_host = host.get();
  // The view of the renderer left behind goes once the swap is told.
  std::unique_ptr<RenderViewHostImpl> old_view = std::move(render_view_host_);
  // The view host comes before the frame, so observers of RenderFrameCreated already find the new
  // renderer's view on the page.
  CreateRenderViewHost(process_.get(), new_host->GetRoutingID());
  CreateRenderFrame(new_host, std::nullopt);
  if (!NotifyObservers([&](WebContentsObserver& o) { o.RenderFrameCreated(new_host); })) return false;
  // The old host comes back instead of being destroyed, because the next two notices still name
  // it. The locals die in reverse order of declaration: old_host, then old_view, then
  // ended_process, so the process outlives the hosts that point to it.
  std::unique_ptr<RenderFrameHostImpl> old_host = root_->SetCurrentFrameHost(std::move(host));
  const bool old_live = old_host->IsRenderFrameLive();
  // Cleared before the notices, so observers see the old host as no longer live; old_live keeps
  // what it was. After a crash OnProcessExited has already cleared it and sent RenderFrameDeleted,
  // and the notice is not repeated here.
  old_host->SetRenderFrameCreated(false);
  if (!NotifyObservers([&](WebContentsObserver& o) { o.RenderFrameHostChanged(old_host.get(), new_host); })) {
    return false;
  }
  if (old_live && !NotifyObservers([&](WebContentsObserver& o) { o.RenderFrameDeleted(old_host.get()); })) {
    return false;
  }
  // There is no old view at the first navigation, nor after a crash, where OnProcessExited already
  // reported it and dropped it.
  if (old_view && !NotifyObservers([&](WebContentsObserver& o) { o.RenderViewDeleted(old_view.get()); })) {
    return false;
  }
  return true;
}

// Starts a load in the node and returns a weak handle to it, or null when it did not start or
// ended before its fetch. Observers run at several points and may stop this navigation, start
// another or delete the page, so after each notice both the page and the handle have to be
// checked.
base::WeakPtr<NavigationHandle> WebContentsImpl::StartNavigation(FrameTreeNode* node,
                                                                 const NavigationController::LoadURLParams& params,
                                                                 NavigationEntry* entry) {
  // Tested before anything is touched: an invalid URL leaves a navigation already under way in the
  // node running, and observers hear nothing.
  if (!params.url.is_valid()) return nullptr;
  base::WeakPtr<WebContentsImpl> alive = GetWeakPtr();
  if (NavigationRequest* previous = node->navigation_request()) {
    // A navigation still under way in the node gives way: it ends, not committed.
    previous->StopFetch();
    previous->SetFailed(net::ERR_ABORTED);
    // Only a navigation whose commit was not sent still holds the notices paused. One that was
    // sent has had them resumed at the end of CommitNavigation.
    if (!previous->commit_sent() && process_) process_->ResumeNotices();
    if (!FinishNavigation(node)) return nullptr;
  }
  auto request = std::make_unique<NavigationRequest>(next_navigation_id_++, this, node->frame_tree_node_id(),
                                                     node->IsMainFrame(), params, entry);
  if (ContentBrowserClient* client = BrowserClient()) {
    request->set_throttles(client->CreateThrottlesForNavigation(request->handle()));
  }
  base::WeakPtr<NavigationHandle> handle = request->GetWeakHandle();
  NavigationHandle* raw_handle = request->handle();
  // The node owns the request before the first notice, so an observer that calls Stop or starts
  // another load from there finds it and ends it properly.
  node->set_navigation_request(std::move(request));

  if (node->IsMainFrame() && !SetLoading(true)) return nullptr;
  // Two different losses are caught here: the notice returns false when the page is gone, and the
  // handle is null when an observer ended just this navigation.
  if (!NotifyObservers([&](WebContentsObserver& o) { o.DidStartNavigation(raw_handle); }) || !handle) return nullptr;
  // A throttle that cancels ends the navigation uncommitted. No notices are resumed here, because
  // StartFetch has not run and has paused nothing.
  if (node->navigation_request()->RunStartThrottles() == NavigationThrottle::CANCEL) {
    node->navigation_request()->SetFailed(net::ERR_ABORTED);
    if (FinishNavigation(node) && node->IsMainFrame()) SetLoading(false);
    return nullptr;
  }
  if (node->IsMainFrame() && !EnsureRenderer(params.url)) return nullptr;
  // The swap of renderers notifies observers too, and one of them may have ended this navigation
  // while the page lives on.
  if (!handle) return nullptr;
  if (ContentBrowserClient* client = BrowserClient(); client && node->IsMainFrame()) {
    client->NoteSiteProcess(browser_context_, params.url, process_->GetID());
  }
  StartFetch(node);
  return handle;
}

// Picks the loader for a URL: first the browser client's by scheme, then the built-in one for
// files, then the profile's network context for http and https. An invalid result means nothing
// serves the scheme; callers then handle data: URLs themselves and report an unknown scheme for
// the rest. The frame must have a process, as its id is read without a test.
ipc::PendingRemote<net::UrlLoaderFactory> WebContentsImpl::GetFactory(RenderFrameHostImpl* frame, const net::Url& url,
                                                                      UrlLoaderFactoryType type) {
  ContentBrowserClient* client = BrowserClient();
  ipc::PendingRemote<net::UrlLoaderFactory> factory;
  if (type == UrlLoaderFactoryType::kWorkerMainResource) {
    // A worker's script comes from the worker factories alone: files only for a document that is a file
    // itself (and as the client decides), other schemes only where the client serves them.
    NonNetworkUrlLoaderFactoryMap factories;
    // The file loader goes into the map before the client sees it, which lets the client alter or
    // remove it.
    if (frame->GetLastCommittedURL().SchemeIsFile()) factories.emplace("file", net::CreateFileUrlLoaderFactory());
    if (client) client->RegisterNonNetworkWorkerLoaderFactories(browser_context_, &factories);
    auto found = factories.find(url.scheme());
    if (found != factories.end()) factory = std::move(found->second);
  } else if (client) {
    if (type == UrlLoaderFactoryType::kNavigation) {
      factory = client->CreateNonNetworkNavigationLoaderFactory(url.scheme(), frame->GetFrameTreeNodeId());
    } else {
      NonNetworkUrlLoaderFactoryMap factories;
      client->RegisterNonNetworkSubresourceLoaderFactories(frame->GetProcess()->GetID(), frame->GetRoutingID(),
                                                           &factories);
      auto found = factories.find(url.scheme());
      if (found != factories.end()) factory = std::move(found->second);
    }
  }
  // Workers are left out of this fallback. With them in it, a document that is not a file could
  // load a worker script from disk, which the condition in the worker branch rules out.
  if (!factory.is_valid() && url.SchemeIsFile() && type != UrlLoaderFactoryType::kWorkerMainResource) {
    factory = net::CreateFileUrlLoaderFactory();
  }
  // The network schemes load through the profile's own network context: its user agent, language and
  // settings.
  if (!factory.is_valid() && (url.SchemeIs("http") || url.SchemeIs("https")) && browser_context_) {
    if (StoragePartition* partition = browser_context_->GetDefaultStoragePartition()) {
      // Challenges of the frame's loads go to the embedder's login hook for this page.
      partition->GetNetworkContext()->CreateUrlLoaderFactory(
          factory.InitWithNewPipeAndPassReceiver(),
          {.process_id = frame->GetProcess()->GetID(),
           .request_observer = PageRequestObserver::Create(GetWeakPtr(), frame->GetParent() == nullptr)});
    }
  }
  if (factory.is_valid() && client) {
    // Comes last so the client can wrap or replace whichever factory was chosen, the network one
    // included.
    client->WillCreateURLLoaderFactory(browser_context_, frame, frame->GetProcess()->GetID(), type, &factory);
  }
  return factory;
}

void WebContentsImpl::StartFetch(FrameTreeNode* node) {
  NavigationRequest* request = node->navigation_request();
  const net::Url url = request->handle()->GetURL();
  // Commits without a loader: for about:blank, data: URLs and loads that fail at once. The commit
  // is still posted, so StartNavigation returns its handle before the document arrives, as with a
  // real fetch.
  auto commit_later = [&](int net_error, std::string mime_type, std::vector<uint8_t> body) {
    process_->PauseNotices();
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](base::WeakPtr<WebContentsImpl> page, int node_id, int64_t navigation_id, int net_error,
           std::string mime_type, std::vector<uint8_t> body) {
          FrameTreeNode* node = FrameTreeNode::GloballyFindByID(node_id);
          // The navigation may have been replaced or its frame removed since the task was posted;
          // the id tells a newer request in the same node apart. Nothing is resumed on this path:
          // Stop, StartNavigation and DestroyNode already did so when they ended the navigation.
          if (!page || !node || !node->navigation_request() ||
              node->navigation_request()->navigation_id() != navigation_id) {
            return;
          }
          page->CommitNavigation(node, net_error, std::move(mime_type), std::move(body));
        },
        GetWeakPtr(), node->frame_tree_node_id(), request->navigation_id(), net_error, std::move(mime_type),
        std::move(body)));
  };
  if (url.spec() == kAboutBlank) return commit_later(net::OK, "text/html", {});
  ipc::PendingRemote<net::UrlLoaderFactory> factory =
      GetFactory(node->current_frame_host(), url, UrlLoaderFactoryType::kNavigation);
  if (!factory.is_valid()) {
    // Parsed here only when no factory serves the scheme. For data:text/plain,hi the commit gets
    // the type text/plain and the two bytes of "hi"; a URL that does not parse commits as an error
    // page.
    if (url.SchemeIs("data")) {
      std::string mime_type, charset, data;
      if (!net::DataUrl::Parse(url, &mime_type, &charset, &data)) return commit_later(net::ERR_INVALID_URL, "", {});
      return commit_later(net::OK, mime_type, std::vector<uint8_t>(data.begin(), data.end()));
    }
    // Even an unknown scheme goes on to CommitNavigation, so the user gets an error page and
    // observers see a finished, failed navigation.
    return commit_later(net::ERR_UNKNOWN_URL_SCHEME, "", {});
  }
  process_->PauseNotices();
  const int node_id = node->frame_tree_node_id();
  const int64_t navigation_id = request->navigation_id();
  // Asked by the fetch at each redirect; the answer says whether to follow it. The node is kept by
  // id and the page by weak pointer, since either can go while the fetch waits.
  auto on_redirect = base::BindRepeating(
      [](base::WeakPtr<WebContentsImpl> page, int node_id, const net::Url& new_url) {
        FrameTreeNode* node = FrameTreeNode::GloballyFindByID(node_id);
        if (!page || !node || !node->navigation_request()) return false;
        page->OnNavigationRedirected(node, new_url);
        // The page is tested before the node is read again, because the node dies with it. When a
        // throttle cancels, OnNavigationRedirected puts the first URL back, so the handle's URL no
        // longer equals new_url and the answer is false.
        return page && node->navigation_request() && node->navigation_request()->handle()->GetURL() == new_url;
      },
      GetWeakPtr(), node_id);
  auto on_done = base::BindOnce(
      [](base::WeakPtr<WebContentsImpl> page, int node_id, int64_t navigation_id, DocumentFetch::Result result) {
        FrameTreeNode* node = FrameTreeNode::GloballyFindByID(node_id);
        if (!page || !node || !node->navigation_request() ||
            node->navigation_request()->navigation_id() != navigation_id) {
          return;
        }
        // Given to the request before the commit, so observers of ReadyToCommitNavigation can
        // already read the response headers.
        node->navigation_request()->SetResponse(result.headers);
        page->CommitNavigation(node, result.net_error, std::move(result.mime_type), std::move(result.body));
      },
      GetWeakPtr(), node_id, navigation_id);
  request->StartFetch(std::move(factory), std::move(on_redirect), std::move(on_done));
}

void WebContentsImpl::OnNavigationRedirected(FrameTreeNode* node, const net::Url& new_url) {
  NavigationRequest* request = node->navigation_request();
  request->AddRedirect(new_url);
  if (request->RunRedirectThrottles() == NavigationThrottle::CANCEL) {
    // The fetch is told to stop by the answer; the navigation ends when the fetch reports.
    request->AddRedirect(request->handle()->GetRedirectChain().front());
    return;
  }
  NavigationHandle* handle = request->handle();
  NotifyObservers([&](WebContentsObserver& o) { o.DidRedirectNavigation(handle); });
}

// Hands the loaded document, or an error page, to the renderer. This is not the commit itself: the
// navigation stays in the node until the renderer answers through OnDidCommitNavigation.
void WebContentsImpl::CommitNavigation(FrameTreeNode* node, int net_error, std::string mime_type,
                                       std::vector<uint8_t> body) {
  // The renderer's notices that came while the document loaded are heard once the commit is on its way, so
  // their place among the page's notices never depends on how long the load took.
  std::shared_ptr<RenderProcessHost> process = process_;
  // Resumes the notices on each way out, early returns included. It holds its own reference to the
  // process because an observer may delete the page, and process_ with it, before the end of this
  // method.
  struct ResumeAtEnd {
    std::shared_ptr<RenderProcessHost> process;
    ~ResumeAtEnd() {
      if (process) process->ResumeNotices();
    }
  } resume_at_end{process};

  NavigationRequest* request = node->navigation_request();
  // An aborted load shows no error page: the document already in the frame stays, and the
  // navigation finishes uncommitted.
  if (net_error == net::ERR_ABORTED) {
    request->SetFailed(net::ERR_ABORTED);
    if (FinishNavigation(node) && node->IsMainFrame()) SetLoading(false);
    return;
  }
  RenderFrameHostImpl* frame = node->current_frame_host();
  const bool is_error_page = net_error != net::OK;
  if (is_error_page) request->SetFailed(net_error);
  NavigationHandle* handle = request->handle();
  if (!NotifyObservers([&](WebContentsObserver& o) { o.ReadyToCommitNavigation(handle); })) return;
  if (!process_ || !process_->renderer() || !frame->IsRenderFrameLive()) return;
  // Set before the message goes out. From here on OnDidCommitNavigation accepts the renderer's
  // answer, and Stop leaves the navigation alone.
  request->set_commit_sent(is_error_page);
  if (is_error_page) {
    mime_type = "text/html";
    body.clear();
  }
  process_->renderer()->CommitNavigation(frame->GetRoutingID(), request->navigation_id(), handle->GetURL().spec(),
                                         mime_type, std::move(body), is_error_page);
}

// Takes the request out of the node first, so observers find the node idle and may start the next
// load from the notice. The local keeps the request alive until all have heard, and weak handles
// to it turn null on return. The node must have a request.
bool WebContentsImpl::FinishNavigation(FrameTreeNode* node) {
  std::unique_ptr<NavigationRequest> request = node->TakeNavigationRequest();
  NavigationHandle* handle = request->handle();
  return NotifyObservers([&](WebContentsObserver& o) { o.DidFinishNavigation(handle); });
}

bool WebContentsImpl::DestroyChildren(FrameTreeNode* node) {
  // The list is read afresh each round, as DestroyNode takes the child out of it and observers may
  // have changed it in the meantime.
  while (!node->children().empty()) {
    if (!DestroyNode(node->children().back().get())) return false;
  }
  return true;
}

// Removes a child frame and all below it, deepest first. Observers hear RenderFrameDeleted while
// the host still exists, and FrameDeleted with only the id once the node is gone. Never call it on
// the root, which has no parent to be removed from.
bool WebContentsImpl::DestroyNode(FrameTreeNode* node) {
  base::WeakPtr<WebContentsImpl> alive = GetWeakPtr();
  if (!DestroyChildren(node)) return false;
  RenderFrameHostImpl* host = node->current_frame_host();
  const int node_id = node->frame_tree_node_id();
  if (host->IsRenderFrameLive()) {
    host->SetRenderFrameCreated(false);
    if (!NotifyObservers([&](WebContentsObserver& o) { o.RenderFrameDeleted(host); })) return false;
  }
  before_unload_frames_.erase(node_id);
  std::unique_ptr<FrameTreeNode> taken = node->parent()->RemoveChild(node);
  // The frame may go while its document is still loading. Its fetch ends with it, so the pause it
  // took is undone here.
  if (taken->navigation_request() && !taken->navigation_request()->commit_sent() && process_) {
    process_->ResumeNotices();
  }
  taken.reset();
  return NotifyObservers([&](WebContentsObserver& o) { o.FrameDeleted(node_id); });
}

RenderFrameHostImpl* WebContentsImpl::OnCreateChildFrame(RenderFrameHostImpl* parent, const std::string& name) {
  FrameTreeNode* child = parent->frame_tree_node()->AddChild(name);
  child->SetCurrentFrameHost(
      std::make_unique<RenderFrameHostImpl>(this, child, process_.get(), process_->GetNextRoutingID()));
  RenderFrameHostImpl* host = child->current_frame_host();
  host->SetRenderFrameCreated(true);  // the renderer made it as it asked
  // An observer may remove the new frame, or the whole page, during the notice. The weak pointer
  // is a local, so it can be read after either, and the caller then gets null.
  base::WeakPtr<RenderFrameHostImpl> weak_host = host->GetWeakPtr();
  NotifyObservers([&](WebContentsObserver& o) { o.RenderFrameCreated(host); });
  return weak_host.get();
}

// A main frame's load goes through the controller, as a load by the embedder does, while a child
// frame's starts directly and has no navigation entry.
void WebContentsImpl::OnBeginNavigation(RenderFrameHostImpl* frame, const net::Url& url) {
  NavigationController::LoadURLParams params(url);
  params.is_renderer_initiated = true;
  params.transition_type = frame->GetParent() ? kPageTransitionAutoSubframe : kPageTransitionLink;
  params.initiator_frame_id = frame->GetGlobalId();
  FrameTreeNode* node = frame->frame_tree_node();
  if (node->IsMainFrame()) {
    params.frame_tree_node_id = -1;
    controller_.LoadURLWithParams(params);
    return;
  }
  StartNavigation(node, params, nullptr);
}

void WebContentsImpl::OnDidCommitNavigation(RenderFrameHostImpl* frame, int64_t navigation_id, const net::Url& url) {
  FrameTreeNode* node = frame->frame_tree_node();
  NavigationRequest* request = node->navigation_request();
  // The renderer's word is not taken for what it shows: the commit has to match the id and URL the
  // main process sent, and must have been sent at all. Anything else is reported as a bad message
  // and changes nothing.
  if (!request || request->navigation_id() != navigation_id || !request->commit_sent() ||
      request->handle()->GetURL() != url) {
    frame->GetProcess()->ReceivedBadMessage("a commit the main process did not ask for");
    return;
  }
  const bool is_error_page = request->commit_is_error_page();
  // The children of the frame went with its old document.
  if (!DestroyChildren(node)) return;
  // A failed page gets a default, opaque origin, so the error document does not count as part of
  // the site whose URL it shows.
  frame->SetLastCommitted(url, is_error_page ? net::Origin() : net::Origin::Create(url));
  if (node->IsMainFrame()) {
    int previous_index = -1;
    NavigationEntry* entry =
        controller_.CommitEntry(request->entry(), url, false, request->params().transition_type, &previous_index);
    // Follows CommitEntry because it needs the entry. Observers then hear NavigationEntryCommitted
    // before DidFinishNavigation, and by the first of these the URL, the entry and the request
    // already agree.
    request->SetCommitted(frame, is_error_page, entry);
    LoadCommittedDetails details{entry, true, false, false, previous_index};
    if (!NotifyObservers([&](WebContentsObserver& o) { o.NavigationEntryCommitted(details); })) return;
  } else {
    request->SetCommitted(frame, is_error_page, nullptr);
  }
  if (!FinishNavigation(node)) return;
  // An error page raises neither DOM-ready nor finish-load: its load ends here.
  if (is_error_page && node->IsMainFrame()) SetLoading(false);
}

// The renderer reports that its document changed its own URL. The new one must have the origin the
// document already has; a move between two file URLs passes without that test. Anything else would
// let a document take on another site's URL without a load.
void WebContentsImpl::OnDidCommitSameDocumentNavigation(RenderFrameHostImpl* frame, const net::Url& url) {
  if (!net::Origin::Create(url).IsSameOriginWith(frame->GetLastCommittedOrigin()) &&
      !(url.SchemeIsFile() && frame->GetLastCommittedURL().SchemeIsFile())) {
    frame->GetProcess()->ReceivedBadMessage("a same-document move to another origin");
    return;
  }
  NavigationController::LoadURLParams params(url);
  // Marks the move as already made by the renderer, so CommitSameDocument does not send it back
  // there.
  params.is_renderer_initiated = true;
  CommitSameDocument(frame, params, nullptr);
}

namespace {

// Cuts at the first '#': "a#b" gives "a". Without one, find returns npos and substr keeps the
// whole text. The view points into the argument, so the string has to outlive it.
std::string_view WithoutFragment(const std::string& spec) { return std::string_view(spec).substr(0, spec.find('#')); }

}  // namespace

// True when a load only moves within the current document. From page#a to page#b the parts before
// '#' are equal, so nothing is fetched; a target without a fragment is loaded anew. Reloads,
// posted data and a navigation under way rule it out, as does a main frame with no live renderer.
bool WebContentsImpl::IsSameDocumentLoad(const NavigationController::LoadURLParams& params) const {
  RenderFrameHostImpl* main_frame = root_->current_frame_host();
  const net::Url& committed = main_frame->GetLastCommittedURL();
  // An error page has an opaque origin: a load of its URL with a fragment loads the document anew.
  return params.url.has_ref() && params.load_type == NavigationController::LOAD_TYPE_DEFAULT && !params.post_data &&
         !root_->navigation_request() && process_ && process_->renderer() && main_frame->IsRenderFrameLive() &&
         committed.is_valid() && !main_frame->GetLastCommittedOrigin().opaque() &&
         WithoutFragment(committed.spec()) == WithoutFragment(params.url.spec());
}

// Entries with the same document sequence number belong to one document, even when their URLs
// differ beyond the fragment. Zero is not taken as a match, and the committed entry itself does
// not count as a move.
bool WebContentsImpl::IsSameDocumentHistoryMove(const NavigationEntry& entry) const {
  RenderFrameHostImpl* main_frame = root_->current_frame_host();
  const NavigationEntry* committed = controller_.GetLastCommittedEntry();
  return committed && &entry != committed && entry.document_sequence_number() != 0 &&
         entry.document_sequence_number() == committed->document_sequence_number() && !root_->navigation_request() &&
         process_ && process_->renderer() && main_frame->IsRenderFrameLive() &&
         !main_frame->GetLastCommittedOrigin().opaque();
}

// Checks nothing itself: the caller must first have found the move to be within the document, with
// one of the two tests above.
void WebContentsImpl::NavigateSameDocument(const NavigationController::LoadURLParams& params, NavigationEntry* entry) {
  CommitSameDocument(root_->current_frame_host(), params, entry);
}

// Starts and finishes the navigation in one call. The request lives on the stack and never enters
// the node, since there is nothing to fetch or wait for, so the handle given to observers is valid
// only until this returns. history_entry is the entry moved to, or null when the renderer moved by
// itself.
void WebContentsImpl::CommitSameDocument(RenderFrameHostImpl* frame, const NavigationController::LoadURLParams& params,
                                         NavigationEntry* history_entry) {
  const net::Url& url = params.url;
  FrameTreeNode* node = frame->frame_tree_node();
  NavigationRequest request(next_navigation_id_++, this, node->frame_tree_node_id(), node->IsMainFrame(), params,
                            history_entry);
  request.SetSameDocument();
  NavigationHandle* handle = request.handle();
  // The frame is guarded apart from the page: an observer may remove a child frame while the page
  // lives on.
  base::WeakPtr<RenderFrameHostImpl> alive_frame = frame->GetWeakPtr();
  if (!NotifyObservers([&](WebContentsObserver& o) { o.DidStartNavigation(handle); }) || !alive_frame) return;
  // The renderer moved itself when it asked; a move the main process asks for is told to its document, on the
  // pipe that carries every later request, so those see the new URL.
  if (!params.is_renderer_initiated && process_ && process_->renderer()) {
    process_->renderer()->CommitSameDocumentNavigation(frame->GetRoutingID(), url.spec());
  }
  // Only the URL changes. The document is the same one, so it keeps the origin it was committed
  // with.
  frame->SetLastCommitted(url, frame->GetLastCommittedOrigin());
  NavigationEntry* entry = nullptr;
  if (node->IsMainFrame()) {
    int previous_index = -1;
    entry = controller_.CommitEntry(history_entry, url, true, params.transition_type, &previous_index);
    LoadCommittedDetails details{entry, true, true, false, previous_index};
    request.SetCommitted(frame, false, entry);
    if (!NotifyObservers([&](WebContentsObserver& o) { o.NavigationEntryCommitted(details); })) return;
  } else {
    request.SetCommitted(frame, false, nullptr);
  }
  NotifyObservers([&](WebContentsObserver& o) { o.DidFinishNavigation(handle); });
}

void WebContentsImpl::OnDOMContentLoaded(RenderFrameHostImpl* frame) {
  NotifyObservers([&](WebContentsObserver& o) { o.DOMContentLoaded(frame); });
}

void WebContentsImpl::OnDidFinishLoad(RenderFrameHostImpl* frame) {
  // The URL is copied and the parent read before the notice, because an observer may navigate or
  // remove the frame while it runs.
  const net::Url url = frame->GetLastCommittedURL();
  const bool is_main_frame = frame->GetParent() == nullptr;
  if (!NotifyObservers([&](WebContentsObserver& o) { o.DidFinishLoad(frame, url); })) return;
  if (is_main_frame) SetLoading(false);
}

// Only the main frame's title is the page's. Before the first commit there is no entry, so the
// title goes to initial_title_ and observers are given null.
void WebContentsImpl::OnTitleChanged(RenderFrameHostImpl* frame, const std::u16string& title) {
  if (frame->GetParent()) return;
  NavigationEntry* entry = controller_.GetLastCommittedEntry();
  if (entry) {
    entry->SetTitle(title);
  } else {
    initial_title_ = title;
  }
  NotifyObservers([&](WebContentsObserver& o) { o.TitleWasSet(entry); });
}

void WebContentsImpl::OnFrameDetached(RenderFrameHostImpl* frame) {
  FrameTreeNode* node = frame->frame_tree_node();
  // Only child frames can detach. The root node belongs to the page and goes with it, so a
  // renderer that reports otherwise is at fault.
  if (node->IsMainFrame()) {
    frame->GetProcess()->ReceivedBadMessage("a main frame detached");
    return;
  }
  DestroyNode(node);
}

void WebContentsImpl::OnConsoleMessage(RenderFrameHostImpl* frame, int level, const std::u16string& message, int line,
                                       const std::u16string& source_url) {
  // Tested before the cast: the number comes from the renderer and need not name a level. 0 to 3
  // pass, 4 and -1 are reported.
  if (level < 0 || level > static_cast<int>(ConsoleMessageLevel::kError)) {
    frame->GetProcess()->ReceivedBadMessage("a console level out of range");
    return;
  }
  if (delegate_) {
    delegate_->DidAddMessageToConsole(this, frame, static_cast<ConsoleMessageLevel>(level), message, line, source_url);
  }
}

void WebContentsImpl::OnLoadSubresource(RenderFrameHostImpl* frame, const net::Url& url, UrlLoaderFactoryType type,
                                        base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply) {
  net::ResourceRequest request;
  request.url = url;
  request.resource_type =
      type == UrlLoaderFactoryType::kWorkerMainResource ? net::ResourceType::kWorker : net::ResourceType::kScript;
  StartSubresourceFetch(
      frame, std::move(request), type,
      base::BindOnce(
          [](base::OnceCallback<void(int32_t, std::string, std::vector<uint8_t>)> reply, DocumentFetch::Result result,
             net::Url) { std::move(reply).Run(result.net_error, std::move(result.mime_type), std::move(result.body)); },
          std::move(reply)));
}

// Fetches for a document's script and breaks the response into plain values for the reply: net
// error, status code, status text, header fields, final URL and body.
void WebContentsImpl::OnFetchSubresource(
    RenderFrameHostImpl* frame, net::ResourceRequest request,
    base::OnceCallback<void(int32_t, int32_t, std::string, std::vector<std::string>, std::string, std::vector<uint8_t>)>
        reply) {
  auto on_done = [](decltype(reply) reply, DocumentFetch::Result result, net::Url final_url) {
    // A failed load has no response: the code is 0 and the text, fields and body are empty. The
    // URL the redirects led to is still given.
    if (result.net_error != net::OK) {
      std::move(reply).Run(result.net_error, 0, std::string(), {}, final_url.spec(), {});
      return;
    }
    // Files and data: URLs have no head of their own: they answer as a server that found them would.
    scoped_refptr<net::HttpResponseHeaders> headers = result.headers;
    if (!headers) {
      headers = base::MakeRefCounted<net::HttpResponseHeaders>();
      if (!result.mime_type.empty()) headers->SetHeader("Content-Type", result.mime_type);
    }
    std::vector<std::string> fields;
    // The fields are sent as one flat list, name then value, so its length is always even. A
    // header that occurs twice in the response gives two pairs.
    for (const auto& header : headers->headers()) {
      fields.push_back(header.name);
      fields.push_back(header.value);
    }
    std::string status_line = headers->status_line();
    // "HTTP/1.1 200 OK": the text after the code.
    const size_t code_start = status_line.find(' ');
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the text starts at 13: "Not
    // Found". The search for the second space starts after the first, and a line that ends with
    // its code gives an empty text.
    const size_t text_start =
        code_start == std::string::npos ? std::string::npos : status_line.find(' ', code_start + 1);
    std::string status_text = text_start == std::string::npos ? std::string() : status_line.substr(text_start + 1);
    std::move(reply).Run(net::OK, headers->response_code(), std::move(status_text), std::move(fields), final_url.spec(),
                         std::move(result.body));
  };
  request.resource_type = net::ResourceType::kFetch;
  StartSubresourceFetch(frame, std::move(request), UrlLoaderFactoryType::kDocumentSubResource,
                        base::BindOnce(on_done, std::move(reply)));
}

// Shared by scripts, workers and script fetches. With a factory the fetch is stored on the page
// and on_done runs when it ends; without one, on_done runs at once, inside this call, so callers
// must be ready for both.
void WebContentsImpl::StartSubresourceFetch(RenderFrameHostImpl* frame, net::ResourceRequest request,
                                            UrlLoaderFactoryType type,
                                            base::OnceCallback<void(DocumentFetch::Result, net::Url)> on_done) {
  CHECK(type != UrlLoaderFactoryType::kNavigation) << "documents are fetched by their navigation";
  const net::Url url = request.url;
  ipc::PendingRemote<net::UrlLoaderFactory> pending = GetFactory(frame, url, type);
  if (!pending.is_valid()) {
    DocumentFetch::Result result;
    if (!url.SchemeIs("data")) {
      result.net_error = net::ERR_UNKNOWN_URL_SCHEME;
    } else {
      std::string charset, data;
      if (net::DataUrl::Parse(url, &result.mime_type, &charset, &data)) {
        result.body.assign(data.begin(), data.end());
      } else {
        result.net_error = net::ERR_INVALID_URL;
      }
    }
    std::move(on_done).Run(std::move(result), url);
    return;
  }
  // The fetch uses the bare factory pointer, so the remote has to live as long as the fetch does.
  // The bound report holds a shared reference to it for that purpose.
  auto factory = std::make_shared<ipc::Remote<net::UrlLoaderFactory>>(std::move(pending));
  // Where the redirects led: the fetch reports its end with the last one.
  auto final_url = std::make_shared<net::Url>(url);
  const int fetch_id = next_subresource_fetch_id_++;
  auto report = base::BindOnce(
      [](base::WeakPtr<WebContentsImpl> page, int fetch_id, std::shared_ptr<ipc::Remote<net::UrlLoaderFactory>>,
         std::shared_ptr<net::Url> final_url, base::OnceCallback<void(DocumentFetch::Result, net::Url)> on_done,
         DocumentFetch::Result result) {
        // The reply runs first and may lead to the page's end, which is why the weak pointer is
        // tested only afterwards.
        std::move(on_done).Run(std::move(result), *final_url);
        if (!page) return;
        // Not from inside its own report: the fetch goes from a task of its own.
        base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
            [](base::WeakPtr<WebContentsImpl> page, int fetch_id) {
              if (page) page->subresource_fetches_.erase(fetch_id);
            },
            page, fetch_id));
      },
      GetWeakPtr(), fetch_id, factory, final_url, std::move(on_done));
  // The page owns its running fetches, and its destructor drops them. The erase is posted and not
  // done in the report, so even a report made while the fetch is being constructed finds its entry
  // in the map later.
  subresource_fetches_.emplace(
      fetch_id, std::make_unique<DocumentFetch>(factory->get(), std::move(request),
                                                base::BindRepeating(
                                                    [](std::shared_ptr<net::Url> final_url, const net::Url& next) {
                                                      *final_url = next;
                                                      // Subresource redirects are all followed; this
                                                      // callback only records where they lead. Navigation
                                                      // throttles have no part in them.
                                                      return true;
                                                    },
                                                    final_url),
                                                std::move(report)));
}

void WebContentsImpl::OnRunJavaScriptDialog(RenderFrameHostImpl* frame, int type, const std::u16string& message,
                                            const std::u16string& default_prompt,
                                            JavaScriptDialogManager::DialogClosedCallback reply) {
  // Wrapped before anything else, so each return below answers the renderer. The one for an
  // unknown kind drops the callback unrun, and that counts as (false, "").
  JavaScriptDialogManager::DialogClosedCallback answer = DialogAnswer::Wrap(std::move(reply));
  JavaScriptDialogManager* manager = delegate_ ? delegate_->GetJavaScriptDialogManager(this) : nullptr;
  if (!manager) {
    std::move(answer).Run(false, std::u16string());
    return;
  }
  constexpr int kLeavePageDialog = 3;
  // Handled ahead of the range test, as this dialog has a manager call of its own and does not
  // carry the page's message text.
  if (type == kLeavePageDialog) {
    manager->RunBeforeUnloadDialog(this, frame, false, std::move(answer));
    return;
  }
  if (type < 0 || type > static_cast<int>(JavaScriptDialogType::kPrompt)) {
    frame->GetProcess()->ReceivedBadMessage("a dialog of no known kind");
    return;
  }
  manager->RunJavaScriptDialog(this, frame, static_cast<JavaScriptDialogType>(type), message, default_prompt,
                               std::move(answer));
}

// Makes a page for window.open and returns its main frame, or null when the window is refused. The
// client may refuse first, then the delegate, and at last the delegate again by blocking or
// dropping the finished page. Each of these calls may also delete the opener's page, hence the
// checks after them.
RenderFrameHostImpl* WebContentsImpl::OnOpenWindow(RenderFrameHostImpl* opener, const net::Url& url,
                                                   const std::string& frame_name, const std::string& features,
                                                   bool user_gesture) {
  const WindowFeatures window_features = ParseWindowFeatures(features);
  // A features text that is not empty asks for a popup: "width=300" opens one, while an empty text
  // opens a foreground tab.
  const WindowOpenDisposition disposition =
      features.empty() ? WindowOpenDisposition::kNewForegroundTab : WindowOpenDisposition::kNewPopup;
  base::WeakPtr<WebContentsImpl> alive = GetWeakPtr();
  ContentBrowserClient* client = BrowserClient();
  if (client) {
    OpenWindowRequest request{url, frame_name, disposition, features, Referrer(), nullptr, user_gesture};
    if (!client->CanCreateWindow(opener, request)) return nullptr;
    if (!alive) return nullptr;
  }
  if (delegate_ && delegate_->IsWebContentsCreationOverridden(opener, url, frame_name, window_features, disposition,
                                                              Referrer(), nullptr)) {
    return nullptr;
  }
  if (!alive || !process_) return nullptr;
  CreateParams params(browser_context_);
  params.opener = this;
  params.opener_frame = opener;
  auto page = std::make_unique<WebContentsImpl>(std::move(params));
  WebContentsImpl* opened = page.get();
  // The delegate is about to take ownership and may let the page go. This pointer is how that
  // refusal is noticed after AddNewContents.
  base::WeakPtr<WebContentsImpl> opened_alive = opened->GetWeakPtr();
  RenderFrameHostImpl* main_frame = opened->root_->current_frame_host();
  opened->CreateRenderViewHost(process_.get(), main_frame->GetRoutingID());
  main_frame->SetRenderFrameCreated(true);  // the renderer makes it with the answer
  if (delegate_) delegate_->WebContentsCreated(this, opener, frame_name, url, opened);
  if (!alive || !opened_alive) return nullptr;
  bool was_blocked = false;
  if (delegate_) {
    delegate_->AddNewContents(this, std::move(page), url, disposition, window_features, user_gesture, &was_blocked);
  } else {
    // With no delegate nobody would keep the page, so it is dropped here; the test below then
    // finds it gone and refuses the window.
    page.reset();
  }
  if (!alive || !opened_alive || was_blocked) return nullptr;
  // The renderer gives the new frame its opener's settings; the page's own follow (after the answer, which
  // makes the frame there).
  opened->OnWebPreferencesChanged();
  if (url.spec() != kAboutBlank) {
    // Posted so that the renderer first gets the answer that makes the frame, and only then the
    // load. The task holds the new page weakly, as its owner may close it before.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](base::WeakPtr<WebContentsImpl> page, net::Url url) {
          if (!page) return;
          NavigationController::LoadURLParams params(url);
          params.is_renderer_initiated = true;
          page->GetController().LoadURLWithParams(params);
        },
        opened_alive, url));
  }
  return main_frame;
}

void WebContentsImpl::OnCloseWindow(RenderFrameHostImpl* frame) {
  if (frame->GetParent()) return;  // only a top frame's window closes
  ClosePage();
}

void WebContentsImpl::OnRequestWindowBounds(RenderFrameHostImpl* frame, std::optional<gfx::Point> position,
                                            std::optional<gfx::Size> size) {
  if (frame->GetParent() || !delegate_) return;  // only a top frame's window moves
  // The request may give only one half, and the other is kept from the current bounds. A window at
  // (10, 20) of 800x600 asked only for the size 400x300 stays at (10, 20).
  gfx::Rect bounds = delegate_->GetContentsBounds(this);
  if (position) bounds.set_origin(*position);
  if (size) bounds.set_size(*size);
  delegate_->SetContentsBounds(this, bounds);
}

void WebContentsImpl::OnBeforeUnloadListenersChanged(RenderFrameHostImpl* frame, bool present) {
  if (present) {
    before_unload_frames_.insert(frame->GetFrameTreeNodeId());
  } else {
    before_unload_frames_.erase(frame->GetFrameTreeNodeId());
  }
}

// Ends the navigations of all frames after their renderer has exited. Unlike Stop it includes
// those whose commit was sent, since no answer will come for them, and it leaves the loading state
// to the caller.
void WebContentsImpl::AbortNavigations() {
  for (FrameTreeNode* node = root_.get(); node;) {
    // Taken before FinishNavigation, whose observers may start a new load in this node. Moving on
    // at once keeps that new navigation from being ended as well.
    FrameTreeNode* next = node->NextInPreOrder(root_.get());
    if (NavigationRequest* request = node->navigation_request()) {
      request->StopFetch();
      request->SetFailed(net::ERR_ABORTED);
      if (!FinishNavigation(node)) return;
    }
    node = next;
  }
}

// Takes down what lived in the ended renderer in a fixed order: frames, view, navigations, loading
// state, and last the notice that the process is gone. process_ keeps the ended host until
// EnsureRenderer replaces it at the next load.
void WebContentsImpl::OnProcessExited(RenderProcessHost* host, const ChildProcessTerminationInfo& info) {
  // The page may have moved to another renderer since; the end of one it has left is no concern of
  // it.
  if (host != process_.get()) return;
  ReleaseInputLocks();
  base::WeakPtr<WebContentsImpl> alive = GetWeakPtr();
  for (FrameTreeNode* node = root_.get(); node; node = node->NextInPreOrder(root_.get())) {
    RenderFrameHostImpl* frame = node->current_frame_host();
    if (!frame->IsRenderFrameLive()) continue;
    frame->SetRenderFrameCreated(false);
    if (!NotifyObservers([&](WebContentsObserver& o) { o.RenderFrameDeleted(frame); })) return;
  }
  if (render_view_host_) {
    // Still the page's current view while its observers hear of it.
    if (!NotifyObservers([&](WebContentsObserver& o) { o.RenderViewDeleted(render_view_host_.get()); })) return;
    render_view_host_.reset();
  }
  // Stored before PrimaryMainFrameRenderProcessGone, so an observer that asks for the status from
  // that notice gets the new one.
  crashed_status_ = info.status;
  crashed_error_code_ = info.exit_code;
  // The old renderer's navigations end before the notice: a navigation its observers start from there (a
  // reload in a new renderer) is the page's next, not one of those.
  AbortNavigations();
  // AbortNavigations reports nothing back, so the weak pointer is what tells whether its observers
  // left the page alive.
  if (!alive || !SetLoading(false)) return;
  NotifyObservers([&](WebContentsObserver& o) { o.PrimaryMainFrameRenderProcessGone(info.status); });
}

void WebContentsImpl::OnProcessHostDestroyed(RenderProcessHost* host) {}

void WebContentsImpl::CreateRenderViewHost(RenderProcessHost* process, int routing_id) {
  // Replaces the view host the page had. EnsureRenderer moves the old one out beforehand, because
  // its observers still have to hear of its end. The current hidden state goes into the new one.
  render_view_host_ = std::make_unique<RenderViewHostImpl>(process, routing_id, view_.get(), hidden_);
  render_view_host_->widget_impl()->set_owner(this);
}

bool WebContentsImpl::PreHandleKeyboardEvent(const NativeKeyboardEvent& event) {
  return delegate_ && delegate_->PreHandleKeyboardEvent(this, event) == KeyboardEventProcessingResult::kHandled;
}

void WebContentsImpl::HandleUnhandledKeyboardEvent(const NativeKeyboardEvent& event) {
  if (delegate_) delegate_->HandleKeyboardEvent(this, event);
}

void WebContentsImpl::RendererUnresponsive(RenderWidgetHost* widget) {
  // Observers hear of it first and may delete the page, in which case delegate_ must not be read
  // any more.
  if (!NotifyObservers([&](WebContentsObserver& o) { o.OnRendererUnresponsive(widget->GetProcess()); })) return;
  if (delegate_) delegate_->RendererUnresponsive(this, widget);
}

void WebContentsImpl::RendererResponsive(RenderWidgetHost* widget) {
  if (!NotifyObservers([&](WebContentsObserver& o) { o.OnRendererResponsive(widget->GetProcess()); })) return;
  if (delegate_) delegate_->RendererResponsive(this, widget);
}

void WebContentsImpl::OnWidgetFocused(RenderWidgetHost* widget) {
  NotifyObservers([&](WebContentsObserver& o) { o.OnWebContentsFocused(widget); });
}

void WebContentsImpl::OnWidgetLostFocus(RenderWidgetHost* widget) {
  NotifyObservers([&](WebContentsObserver& o) { o.OnWebContentsLostFocus(widget); });
}

void WebContentsImpl::OnUpdateTargetUrl(const net::Url& url) {
  if (delegate_) delegate_->UpdateTargetURL(this, url);
}

void WebContentsImpl::OnZoomRequest(bool zoom_in) {
  if (delegate_) delegate_->ContentsZoomChange(zoom_in);
}

void WebContentsImpl::OnContextMenu(RenderFrameHostImpl* frame, const ContextMenuParams& params) {
  // Without an embedder that handles it the page shows no menu: there is no menu of the engine's own.
  if (delegate_ && frame) delegate_->HandleContextMenu(*frame, params);
}

void WebContentsImpl::OnAudibleChanged(bool audible) {
  NotifyObservers([&](WebContentsObserver& o) { o.OnAudioStateChanged(audible); });
}

void WebContentsImpl::OnMediaPlayingChanged(bool playing) {
  if (playing) {
    NotifyObservers([](WebContentsObserver& o) { o.MediaStartedPlaying(); });
  } else {
    NotifyObservers([](WebContentsObserver& o) { o.MediaStoppedPlaying(); });
  }
}

void WebContentsImpl::OnPluginCrashed(const base::FilePath& plugin_path, int32_t plugin_pid) {
  NotifyObservers([&](WebContentsObserver& o) { o.PluginCrashed(plugin_path, plugin_pid); });
}

void WebContentsImpl::OnThemeColorChanged(std::optional<uint32_t> color) {
  // Having no colour is a value of its own: going from a colour to none is a change and is
  // reported, while the same colour again is not.
  if (color == theme_color_) return;
  theme_color_ = color;
  NotifyObservers([](WebContentsObserver& o) { o.DidChangeThemeColor(); });
}

void WebContentsImpl::OnFaviconUrlsChanged(RenderFrameHostImpl* frame, const std::vector<FaviconURL>& candidates) {
  NotifyObservers([&](WebContentsObserver& o) { o.DidUpdateFaviconURL(frame, candidates); });
}

void WebContentsImpl::Find(int request_id, const std::u16string& text, const FindOptions& options,
                           bool /*skip_delay*/) {
  // "Find next" with an empty text repeats the last search: after "cat", an empty text searches
  // for "cat" again. An empty text without find_next is searched as it is and replaces the
  // remembered one.
  const std::u16string searched = options.find_next && text.empty() ? last_find_text_ : text;
  last_find_text_ = searched;
  RenderFrameHostImpl* frame = root_->current_frame_host();
  RendererControl* renderer = process_ && frame->IsRenderFrameLive() ? process_->renderer() : nullptr;
  auto reply = [](base::WeakPtr<WebContentsImpl> page, int request_id, int32_t matches) {
    if (!page || !page->delegate_) return;
    // One answer per request: the active match is the first one (or none), and it is the final answer.
    page->delegate_->FindReply(page.get(), request_id, matches, gfx::Rect(), matches > 0 ? 1 : 0, true);
  };
  // Without a live renderer the request is still answered, with no matches, and from a task so
  // that the reply never comes before Find returns.
  if (!renderer) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(reply, GetWeakPtr(), request_id, 0));
    return;
  }
  renderer->FindText(frame->GetRoutingID(), searched, options.match_case,
                     base::BindOnce(reply, GetWeakPtr(), request_id));
}

void WebContentsImpl::StopFinding(StopFindAction action) {
  // Only this action forgets the text. After the others a "find next" with an empty text goes on
  // with the same search.
  if (action == StopFindAction::kClearSelection) last_find_text_.clear();
}

void WebContentsImpl::RunEditCommand(EditCommand command) {
  static constexpr const char* kNames[] = {
      "undo",   "redo",      "cut",      "copy",        "copyImage",     "center", "paste", "pasteAndMatchStyle",
      "delete", "selectAll", "unselect", "scrollToTop", "scrollToBottom"};
  // The command's value is the index into the names, so the table must keep the order of the
  // EditCommand enum. A command added there without a name here would read past the end of the 13
  // entries.
  edit_command_log_.push_back(kNames[static_cast<int>(command)]);
}

void WebContentsImpl::AdjustSelectionByCharacterOffset(int start_adjust, int end_adjust, bool show_selection_menu) {
  // Offsets of -1 and 2 with the menu shown are logged as "adjustSelection -1 2 menu"; without the
  // menu the last word is left out.
  edit_command_log_.push_back("adjustSelection " + std::to_string(start_adjust) + " " + std::to_string(end_adjust) +
                              (show_selection_menu ? " menu" : ""));
}

void WebContentsImpl::Replace(const std::u16string& text) {
  edit_command_log_.push_back("replace " + base::UTF16ToUTF8(text));
}

void WebContentsImpl::ReplaceMisspelling(const std::u16string& text) {
  edit_command_log_.push_back("replaceMisspelling " + base::UTF16ToUTF8(text));
}

}  // namespace content
