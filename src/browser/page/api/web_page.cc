/*
 * Makes, finds and destroys the native page behind a script object, around an engine page it
 * either owns or merely observes. A page takes an id in the process-wide registry, gets a session,
 * and leaves a weak link on the engine page so that it can be found again from there. The
 * factories then attach the script object and run its `_init` method, in that order. Teardown has
 * two entrances, the page's destructor and the engine page's destroyed notice, which meet in
 * HandleEngineContentsDestroyed. Pending replies and dialogs are answered on both, and the script
 * object is cut off from the native page before the destroyed event goes out.
 */
#include "src/browser/page/api/web_page.h"

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/supports_user_data.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"
#include "engine/printing/browser/print_manager.h"
#include "src/binding/util/color_util.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_client.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/browser/page/api/page_enum_converters.h"
#include "src/browser/page/autofill_driver.h"
#include "src/browser/page/embedded_view_guest_delegate.h"
#include "src/browser/page/frame_capture_subscriber.h"
#include "src/browser/page/offscreen_contents_view.h"
#include "src/browser/page/page_id_registry.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/page/renderer_preferences_setup.h"
#include "src/browser/session/api/session.h"
#include "src/browser/session/session_context.h"
#include "src/browser/window/platform_window_link.h"
#include "src/browser/window/platform_window_options.h"

namespace api {
namespace {

// The engine page's link back to its page.
class PageLink : public base::SupportsUserData::Data {
 public:
  // The address of this constant is the user-data key; its value plays no part.
  static const int kKey;
  explicit PageLink(base::WeakPtr<WebPage> page) : page(std::move(page)) {}
  base::WeakPtr<WebPage> page;
};
const int PageLink::kKey = 0;

// Stops the process when there is no root object, so callers use the result without a null test.
browser::BrowserProcessObject* RootObject() {
  browser::BrowserProcessObject* root = browser::BrowserProcessObject::Get();
  CHECK(root) << "pages live in the main process, under its root object";
  return root;
}

browser::PageIdRegistry* PageIds() { return RootObject()->page_ids(); }

// A root object without an application counts as not shut down.
bool IsApplicationShutDown() {
  browser::BrowserApplication* application = RootObject()->application();
  return application && application->IsShutdown();
}

// The session the options name: a session object, else a partition, else the default session.
std::pair<v8::Local<v8::Object>, Session*> SessionFromOptions(v8::Isolate* isolate, binding::Dictionary& options) {
  v8::Local<v8::Value> value;
  // A value that does not convert to a session is passed over without an error, and the partition
  // is tried next.
  if (options.Get(kSessionOption, &value)) {
    Session* session = nullptr;
    if (gin::ConvertFromV8(isolate, value, &session) && session) {
      return Session::CreateFrom(isolate, session->context());
    }
  }
  std::string partition;
  options.Get(kPartitionOption, &partition);
  return Session::FromPartition(isolate, RootObject()->session_contexts(), partition);
}

}  // namespace

// static
WebPage* WebPage::FromEngineContents(content::WebContents* web_contents) {
  // Null covers three cases: no engine page, an engine page without a link, and a link whose page
  // has invalidated its weak pointers. The last one happens when an adopted engine page outlives
  // its page object.
  if (!web_contents) return nullptr;
  auto* link = static_cast<PageLink*>(web_contents->GetUserData(&PageLink::kKey));
  return link ? link->page.get() : nullptr;
}

// static
std::pair<v8::Local<v8::Object>, WebPage*> WebPage::FromOrCreate(v8::Isolate* isolate,
                                                                 content::WebContents* web_contents) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(web_contents);
  // An engine page that already has a page object keeps it: no second id is taken and `_init` does
  // not run again. The returned wrapper may be empty.
  if (WebPage* page = FromEngineContents(web_contents)) return {page->GetWrapper(), page};
  auto* page = new WebPage(isolate, web_contents);
  v8::Local<v8::Object> wrapper = MakeWrapper(isolate, page);
  // MakeWrapper has already deleted the page here, so the pointer must not be used.
  if (wrapper.IsEmpty()) return {};
  CallInitMethod(isolate, wrapper);
  return {wrapper, page};
}

// static
std::pair<v8::Local<v8::Object>, WebPage*> WebPage::Create(v8::Isolate* isolate, binding::Dictionary options) {
  DCHECK_ON_MAIN_THREAD();
  auto* page = new WebPage(isolate, std::move(options));
  v8::Local<v8::Object> wrapper = MakeWrapper(isolate, page);
  if (wrapper.IsEmpty()) return {};
  CallInitMethod(isolate, wrapper);
  return {wrapper, page};
}

// static
WebPage* WebPage::FromId(int32_t id) { return PageIds()->Lookup(id); }

// static
std::vector<WebPage*> WebPage::GetAllPages() { return PageIds()->GetAll(); }

// static
v8::Local<v8::Object> WebPage::MakeWrapper(v8::Isolate* isolate, WebPage* page) {
  // Takes charge of `page`: on failure the page is deleted before the empty handle is returned.
  // The escapable scope lets the new wrapper outlive the other handles made here.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor = GetConstructor(isolate);
  v8::Local<v8::Object> wrapper;
  // The instance template of the constructor, without running the constructor.
  v8::Local<v8::FunctionTemplate> class_template =
      gin::PerIsolateData::From(isolate)->GetFunctionTemplate(&kWrapperInfo);
  if (constructor.IsEmpty() || class_template.IsEmpty() ||
      !class_template->InstanceTemplate()->NewInstance(context).ToLocal(&wrapper)) {
    delete page;
    return {};
  }
  page->AttachWrapper(isolate, wrapper);
  return scope.Escape(wrapper);
}

// static
void WebPage::New(binding::CallArguments* args) {
  // Without `new` there is no receiver made from the class's template to attach a page to, so the
  // call throws before a page is made.
  if (!args->IsConstructCall()) return args->ThrowErrorMessage("WebContents is made with new");
  v8::Isolate* isolate = args->isolate();
  binding::Dictionary options;
  // An argument that is not an object is ignored, and the page is built from an empty dictionary.
  v8::Local<v8::Value> first = args->PeekNext();
  if (!first.IsEmpty() && first->IsObject()) options = binding::Dictionary(isolate, first.As<v8::Object>());
  auto* page = new WebPage(isolate, std::move(options));
  // The receiver created by `new` becomes the wrapper. While the constructor above runs, the page
  // has none yet.
  page->AttachWrapperFromArgs(args);
  CallInitMethod(isolate, page->GetWrapper());
}

// static
void WebPage::CallInitMethod(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  if (wrapper.IsEmpty()) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> init;
  // An object without an `_init` function is left as it is; the method is optional.
  if (!wrapper->Get(context, gin::StringToSymbol(isolate, "_init")).ToLocal(&init) || !init->IsFunction()) return;
  // As a callback of the script runtime: a throw is reported like any uncaught exception.
  binding::CallMethodWithArgs(isolate, wrapper, "_init", nullptr, 0);
}

// Adopts an engine page owned by someone else: the observer base starts watching it at once, and
// `owned_contents_` stays empty. That emptiness later tells the destructor to emit no destroying
// event and to do the engine-page cleanup itself.
WebPage::WebPage(v8::Isolate* isolate, content::WebContents* web_contents)
    : WebContentsObserver(web_contents), isolate_(isolate), type_(PageType::kRemote) {
  DCHECK_ON_MAIN_THREAD();
  // The id is registered before a wrapper exists, so code that walks the registry has to cope with
  // an empty wrapper.
  id_ = PageIds()->Add(this);
  IpcReplyChannel::PrepareErrorRecords(isolate);
  InstallFrameObjectResolver();
  session_context_ = static_cast<browser::SessionContext*>(web_contents->GetBrowserContext());
  auto [session, unused] = Session::CreateFrom(isolate, session_context_);
  session_.Reset(isolate, session);
  // Writes back what GetUserAgent finds: an override already on the engine page is kept, otherwise
  // the client's text becomes the override.
  SetUserAgent(GetUserAgent());
  WriteEngineLink();
}

WebPage::WebPage(v8::Isolate* isolate, binding::Dictionary options) : isolate_(isolate), type_(PageType::kWindow) {
  DCHECK_ON_MAIN_THREAD();
  id_ = PageIds()->Add(this);
  IpcReplyChannel::PrepareErrorRecords(isolate);
  InstallFrameObjectResolver();
  // An option that is absent leaves the member at its initial value.
  options.Get(kBackgroundThrottlingOption, &background_throttling_);
  v8::Local<v8::Value> type;
  if (options.Get(kPageTypeOption, &type)) PageTypeFromOptionValue(isolate, type, &type_);
  options.Get(kUseGuestDefaultColorOption, &use_guest_default_color_);
  bool offscreen = false;
  // Read after the type option and stronger than it: options asking for both a web view and
  // offscreen drawing give kOffscreen, so the page is not marked as a guest below.
  if (options.Get(kPageOffscreenOption, &offscreen) && offscreen) type_ = PageType::kOffscreen;
  v8::Local<v8::Value> embedder_value;
  WebPage* embedder = nullptr;
  if (options.Get(kEmbedderOption, &embedder_value) && binding::ConvertFromScript(isolate, embedder_value, &embedder) &&
      embedder) {
    // Held weakly, since the embedder may be destroyed first; later uses test the pointer again.
    embedder_ = embedder->GetWeakPtr();
  }
  options.Get(kDevToolsOption, &devtools_enabled_);
  bool show = true;
  options.Get(kShowOption, &show);

  // The pair holds the script object first and the native session second, whatever the local names
  // suggest. `session_` keeps the script object alive, while the context is taken from the native
  // one.
  auto [session, session_object] = SessionFromOptions(isolate, options);
  CHECK(session_object) << "a page needs its session";
  session_.Reset(isolate, session);
  session_context_ = session_object->context();

  content::WebContents::CreateParams params(session_context_);
  browser::OffscreenContentsView* offscreen_view = nullptr;
  if (type_ == PageType::kOffscreen) {
    // The window that makes the page hands its background colour on unseen: a transparent one shows through.
    std::string color;
    // Transparent means a parsed colour of exactly 0, with zero alpha and zero in the colour
    // channels. A missing colour option gives an opaque view.
    const bool transparent =
        options.GetHidden(browser::kBackgroundColorOption, &color) && binding::util::ParseCssColor(color) == 0;
    offscreen_view = CreateOffscreenView(transparent, &params);
  } else if (type_ == PageType::kWebView) {
    params.is_guest = true;
    // A view embedded in an offscreen page is drawn offscreen too, never transparent.
    if (embedder_ && embedder_->offscreen_contents_view()) offscreen_view = CreateOffscreenView(false, &params);
  } else {
    // The show option counts in this branch alone; web views and offscreen pages do not read it.
    params.initially_hidden = !show;
  }
  std::unique_ptr<content::WebContents> web_contents = content::WebContents::Create(std::move(params));
  // The view had to exist before the engine page, because it is passed in through the creation
  // parameters, so it learns its engine page afterwards.
  if (offscreen_view) offscreen_view->SetWebContents(web_contents.get());
  // A web view without a live embedder gets no guest delegate.
  if (type_ == PageType::kWebView && embedder_) {
    guest_delegate_ = std::make_unique<browser::EmbeddedViewGuestDelegate>(web_contents.get());
  }
  InitWithOwnedContents(std::move(web_contents), std::move(options));
}

// Ownership of the view passes to the parameters, and from there to the engine page.
// `offscreen_view_` is a plain pointer into that page and is cleared in
// HandleEngineContentsDestroyed. Paints arrive through a weak pointer, so one delivered after
// teardown has begun to invalidate them is dropped.
browser::OffscreenContentsView* WebPage::CreateOffscreenView(bool transparent,
                                                             content::WebContents::CreateParams* params) {
  auto view = std::make_unique<browser::OffscreenContentsView>(
      transparent, base::BindRepeating(&WebPage::EmitPaint, weak_factory_.GetWeakPtr()));
  offscreen_view_ = view.get();
  params->view = std::move(view);
  return offscreen_view_;
}

// Takes over an engine page that already exists, so the session comes from that page's browser
// context instead of from options, and the shared setup gets an empty dictionary.
WebPage::WebPage(v8::Isolate* isolate, std::unique_ptr<content::WebContents> web_contents, PageType type)
    : isolate_(isolate), type_(type) {
  DCHECK_ON_MAIN_THREAD();
  id_ = PageIds()->Add(this);
  IpcReplyChannel::PrepareErrorRecords(isolate);
  session_context_ = static_cast<browser::SessionContext*>(web_contents->GetBrowserContext());
  auto [session, unused] = Session::CreateFrom(isolate, session_context_);
  session_.Reset(isolate, session);
  InitWithOwnedContents(std::move(web_contents), binding::Dictionary());
}

// static
std::pair<v8::Local<v8::Object>, WebPage*> WebPage::CreateFromNewContents(
    v8::Isolate* isolate, std::unique_ptr<content::WebContents> web_contents, PageType type) {
  DCHECK_ON_MAIN_THREAD();
  auto* page = new WebPage(isolate, std::move(web_contents), type);
  v8::Local<v8::Object> wrapper = MakeWrapper(isolate, page);
  if (wrapper.IsEmpty()) return {};
  CallInitMethod(isolate, wrapper);
  return {wrapper, page};
}

void WebPage::InitWithOwnedContents(std::unique_ptr<content::WebContents> web_contents, binding::Dictionary options) {
  // Observing and setting the delegate use the local pointer, so they must come before it is moved
  // into `owned_contents_`.
  Observe(web_contents.get());
  web_contents->SetDelegate(this);
  owned_contents_ = std::move(web_contents);
  page_view_ = std::make_unique<views::View>();
  // The view hierarchy does not delete this view; `page_view_` does, in the destructor.
  page_view_->set_owned_by_client();
  page_view_->AddObserver(this);
  content::WebContents* contents = owned_contents_.get();

  browser::ApplySystemRendererPreferences(RootObject()->GetApplicationLocale(), contents->GetMutableRendererPrefs());
  // Preferences already attached to the engine page are kept, and then the options are not read
  // for them.
  if (!browser::PagePreferences::FromWebContents(contents)) browser::PagePreferences::CreateFor(contents, options);
  // A page embedded in an offscreen page is offscreen itself.
  browser::PagePreferences* embedder_preferences =
      embedder_ ? browser::PagePreferences::FromWebContents(embedder_->web_contents()) : nullptr;
  browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(contents);
  if (embedder_preferences && embedder_preferences->offscreen()) preferences->set_offscreen(true);
  if (embedder_) {
    // The window is looked up on each call, not stored, so the answer follows an embedder that
    // changes windows and becomes null once the embedder has gone.
    preferences->set_embedder_window_source(base::BindRepeating(
        [](base::WeakPtr<WebPage> embedder) -> browser::PlatformWindow* {
          return embedder ? browser::PlatformWindowLink::FromWebContents(embedder->web_contents()) : nullptr;
        },
        embedder_));
  }
  printing::PrintManager::CreateForWebContents(contents);
  devtools_host_ = std::make_unique<browser::DevToolsHost>(contents, this);
  // File work may block, so it runs on a pool sequence, which keeps its tasks in order and off the
  // main thread.
  file_task_runner_ = base::ThreadPool::CreateSequencedTaskRunner({base::MayBlock()});
  indexer_ = base::MakeRefCounted<browser::FileSystemIndexer>();
  // Comes after the system preferences were written above, so that the renderer receives the
  // edited values.
  contents->SyncRendererPrefs();
  if (!browser::AutofillDriverFactory::FromWebContents(contents)) {
    browser::AutofillDriverFactory::CreateForWebContents(contents);
  }
  SetUserAgent(GetUserAgent());
  // An embedded web view shows in its embedder's window.
  if (browser::PlatformWindow* window =
          embedder_ ? browser::PlatformWindowLink::FromWebContents(embedder_->web_contents()) : nullptr) {
    SetOwnerWindow(window);
  }
  WriteEngineLink();
}

void WebPage::WriteEngineLink() {
  // The engine page owns the link, but the link holds the page weakly, so it may outlast the page
  // without dangling.
  web_contents()->SetUserData(&PageLink::kKey, std::make_unique<PageLink>(weak_factory_.GetWeakPtr()));
}

// The order matters throughout. The flag comes first, so that a destroy request made by script
// during teardown returns at once. Replies, dialogs and the destroying event follow while weak
// pointers still work, and the engine page goes after the objects that inspect it.
WebPage::~WebPage() {
  DCHECK_ON_MAIN_THREAD();
  in_teardown_ = true;
  owner_window_leave_watch_.Watch(nullptr);
  // The window knows the page by its raw address, so the entry has to be taken out before the
  // page's memory goes.
  if (owner_window_) owner_window_->RemoveBackgroundThrottlingSource(this);
  frame_subscriber_.reset();
  if (page_view_) page_view_->RemoveObserver(this);
  AnswerPendingReplies();
  AnswerPendingDialogs();
  StopObservingWidget();
  // An adopted page emits no destroying event; its engine page stays with its owner.
  if (owned_contents_) {
    Emit(kDestroyingEvent);
  }
  // No posted task or callback reaches the page from here on.
  weak_factory_.InvalidateWeakPtrs();
  // The front end goes before the page it inspects.
  devtools_host_.reset();
  devtools_page_.Reset();
  // The engine page goes; its destroyed notice finishes what is left (HandleEngineContentsDestroyed).
  owned_contents_.reset();
  // Reached with an engine page still set when that page was adopted, because dropping the empty
  // owner sent no notice. For an owned page the notice has already cleared the observed pointer,
  // so the cleanup does not run twice.
  if (web_contents()) HandleEngineContentsDestroyed();
  page_view_.reset();
  guest_delegate_.reset();
  // The id was already removed if the engine-page cleanup has run, so Remove must accept an id
  // that is no longer registered.
  PageIds()->Remove(id_);
  // The debugger heard its agent close with the engine page; scripts may keep it.
  debugger_.Reset();
  session_.Reset();
}

// When the owner of an adopted engine page destroys it, the native page is not deleted here; it
// stays behind without an engine page.
void WebPage::WebContentsDestroyed() { HandleEngineContentsDestroyed(); }

void WebPage::HandleEngineContentsDestroyed() {
  // Removed before the destroyed event goes out, so a listener that looks the id up does not find
  // the page.
  PageIds()->Remove(id_);
  offscreen_view_ = nullptr;
  frame_subscriber_.reset();
  if (guest_delegate_) guest_delegate_->StopObservingZoom();
  DestroyFrameHandles();
  AnswerPendingReplies();
  AnswerPendingDialogs();
  StopObservingWidget();
  // Makes web_contents() null, which the destructor and members such as Close and SetUserAgent
  // test for.
  Observe(nullptr);
  binding::WrapperContextScope scope(isolate_, this);
  // Without a wrapper there is no object to cut off and no listener to tell, as when MakeWrapper
  // deletes a page it could not wrap.
  if (scope.wrapper().IsEmpty()) return;
  // From now on every member throws the destroyed-object error, listeners of the event included.
  scope.wrapper()->SetAlignedPointerInInternalField(0, nullptr);
  // Without an entered context no script can run, so the event is skipped, though the wrapper is
  // already disconnected.
  if (!scope.entered()) return;
  binding::EmitEvent(isolate_, scope.wrapper(), kDestroyedEvent, binding::EventObject::Create(isolate_).ToV8());
}

// Normally deletes from a task of its own, so that the caller's stack, which may run through this
// page, unwinds first. At shutdown and for web views the page may be gone when this returns, and
// the caller must not touch it afterwards. The task holds a weak pointer, so a page deleted in the
// meantime is not deleted again.
void WebPage::Destroy() {
  if (in_teardown_) return;
  if (IsApplicationShutDown() || type_ == PageType::kWebView) return DestroyNow();
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&WebPage::DestroyNow, weak_factory_.GetWeakPtr()));
}

void WebPage::DestroyNow() {
  // Tested again because teardown may have begun through another path since Destroy was called.
  if (in_teardown_) return;
  // A posted task has no handle scope of its own, and both GetWrapper and the destructor's events
  // create handles.
  binding::Locker locker(isolate_);
  v8::HandleScope handles(isolate_);
  // A page whose wrapper has gone is left to the wrapper's collection.
  if (GetWrapper().IsEmpty()) return;
  delete this;
}

void WebPage::Close(binding::CallArguments* args) {
  bool wait_for_unload = false;
  v8::Local<v8::Value> first = args->PeekNext();
  if (!first.IsEmpty() && first->IsObject()) {
    binding::Dictionary(args->isolate(), first.As<v8::Object>()).Get("waitForBeforeUnload", &wait_for_unload);
  }
  // Closing a page whose engine page has gone does nothing and throws nothing.
  if (!web_contents()) return;
  // Waiting applies when the option asks for it and the engine reports handlers to fire. A page
  // without such handlers closes directly even with the option set.
  if (wait_for_unload && web_contents()->NeedToFireBeforeUnloadOrUnloadEvents()) {
    web_contents()->DispatchBeforeUnload(/*auto_cancel=*/false);
  } else {
    web_contents()->ClosePage();
  }
}

v8::Local<v8::Value> WebPage::GetSession(v8::Isolate* isolate) const {
  // Null once the page has let go of its session.
  if (session_.IsEmpty()) return v8::Null(isolate);
  return session_.Get(isolate);
}

void WebPage::SetUserAgent(const std::string& user_agent) {
  if (!web_contents()) return;
  web_contents()->SetUserAgentOverride(content::WebContents::UserAgentOverride{user_agent}, false);
}

// The override on the engine page wins over the client's text. With no override and no client the
// result is empty.
std::string WebPage::GetUserAgent() {
  if (web_contents()) {
    const std::string& current = web_contents()->GetUserAgentOverride().ua_string;
    if (!current.empty()) return current;
  }
  browser::BrowserClient* client = browser::BrowserClient::Get();
  return client ? client->GetUserAgent() : std::string();
}

}  // namespace api
