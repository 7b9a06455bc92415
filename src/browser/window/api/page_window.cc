/*
 * Ties one page and one native window together for scripts. New refuses calls it cannot serve,
 * then the constructor turns the options into page preferences, builds a page view from them and
 * starts observing the page; a window left without `page_` is deleted again. From then on window
 * events go to the page through web_contents(), and page events arrive through the two observer
 * interfaces. A close click only asks the page to close: the window itself closes when
 * WebContentsDestroyed reports the page's end. `page_` is weak, so code that runs late tests it
 * first.
 */
#include "src/browser/window/api/page_window.h"

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/content/browser/render_view_host.h"
#include "engine/content/browser/render_widget_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/content/browser/web_contents.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ui/views/widget/widget.h"
#include "src/binding/class_constructor.h"
#include "src/binding/error_raiser.h"
#include "src/binding/module_exports.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/util/color_util.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/window/api/page_view.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window_options.h"

namespace api {
namespace {

// The widget of the page's renderer, or null while no renderer runs the page.
content::RenderWidgetHost* PageWidget(content::WebContents* contents) {
  // Null at either link means there is no widget to act on, so callers test the result instead of
  // the page.
  content::RenderViewHost* view_host = contents ? contents->GetRenderViewHost() : nullptr;
  return view_host ? view_host->GetWidget() : nullptr;
}

}  // namespace

// Its address is the key under which GetClassTemplate caches the class's template in the isolate's
// data.
gin::WrapperInfo PageWindow::kWrapperInfo;

// The base class is built first, so the native window already exists when the preferences are
// prepared. Both early returns leave `page_` null, which New reads as failure.
PageWindow::PageWindow(v8::Isolate* isolate, binding::Dictionary& options) : TopLevelWindow(isolate, options) {
  binding::Dictionary web_preferences = PreparePagePreferences(isolate, options);
  // What the options' getters threw is the caller's, and this window is not made (see New).
  if (web_preferences.GetHandle().IsEmpty()) return;
  PageView* page_view = PageView::Create(isolate, web_preferences.GetHandle());
  if (!page_view) return;
  GetPlatformWindow()->AddDraggableRegionProvider(page_view);
  page_view_object_.Reset(isolate, page_view->GetWrapper());
  page_object_.Reset(isolate, page_view->GetPage().As<v8::Object>());
  // New takes a null `page_` for a constructor that threw, so a view without its page must stop
  // here and not pass for that case.
  CHECK(page_view->page()) << "a new page view shows its page";
  page_ = page_view->page()->GetWeakPtr();

  // Two separate subscriptions: the first brings the WebPageObserver calls (title, bounds,
  // activation), the second the engine's (responsiveness, unload, destruction). The destructor
  // undoes both.
  page_->AddObserver(this);
  Observe(page_->web_contents());
  page_->SetOwnerWindow(GetPlatformWindow());
}

// Getters of the options can run script and throw at several points below. One TryCatch spans them
// all, and the outcome is judged once at the end.
binding::Dictionary PageWindow::PreparePagePreferences(v8::Isolate* isolate, binding::Dictionary& options) {
  v8::TryCatch try_catch(isolate);
  // The caller's own preferences object, changed below, or a new one.
  binding::Dictionary web_preferences;
  if (!options.Get(kWebPreferencesOptionKey, &web_preferences)) {
    web_preferences = binding::Dictionary::CreateEmpty(isolate);
  }

  // An explicit colour wins. Without one, a translucent window passes on a colour with zero alpha,
  // and other windows pass nothing.
  std::string background_color;
  if (options.Get(browser::kBackgroundColorOption, &background_color)) {
    web_preferences.SetHidden(browser::kBackgroundColorOption, background_color);
  } else if (GetPlatformWindow()->IsTranslucent()) {
    web_preferences.SetHidden(browser::kBackgroundColorOption,
                              binding::util::ColorToRgbaHexString(0x00000000, /*with_hash=*/true));
  }

  // With {paintWhenInitiallyHidden: false, show: false} the preferences get show = false, and the
  // default further down leaves it alone. With {show: false} alone nothing is copied here, so the
  // page counts as shown although its window is hidden.
  bool paint_when_initially_hidden = true;
  options.Get(kPaintWhenInitiallyHiddenOption, &paint_when_initially_hidden);
  if (!paint_when_initially_hidden) {
    bool show = true;
    options.Get(browser::kShowOption, &show);
    web_preferences.Set(browser::kShowOption, show);
  }

  v8::Local<v8::Value> page_value;
  if (options.Get(kPageOptionKey, &page_value)) web_preferences.SetHidden(kPageOptionKey, page_value);

  v8::Local<v8::Value> show_value;
  // Looking up `show` may itself run a getter that throws, hence the test on both sides of it: a
  // failed lookup counts as "not set" only when nothing was thrown.
  if (!try_catch.HasCaught() && !web_preferences.Get(browser::kShowOption, &show_value) && !try_catch.HasCaught()) {
    web_preferences.Set(browser::kShowOption, true);
  }
  // ReThrow passes the exception on to the caller once this TryCatch ends; the empty dictionary
  // tells the constructor to stop.
  if (try_catch.HasCaught()) {
    try_catch.ReThrow();
    return binding::Dictionary();
  }
  return web_preferences;
}

// The page may already be gone, in which case there is nothing to destroy. Otherwise the window
// leaves the page's observers before Destroy, so that the page does not call back into a
// half-destroyed window.
PageWindow::~PageWindow() {
  if (WebPage* page = page_.get()) {
    page->RemoveObserver(this);
    page->Destroy();
  }
  Observe(nullptr);
}

// static
v8::Local<v8::FunctionTemplate> PageWindow::GetClassTemplate(v8::Isolate* isolate) {
  // Inheritance, name and members are all set before the template is cached, because V8 does not
  // allow a function template to change once a function has been made from it.
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&PageWindow::New));
  class_template->Inherit(TopLevelWindow::GetClassTemplate(isolate));
  class_template->SetClassName(gin::StringToSymbol(isolate, kBrowserWindowClassName));
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kBrowserWindowClassName)
      .SetMethod(kFocusOnWebViewName, &PageWindow::FocusPage)
      .SetMethod(kBlurWebViewName, &PageWindow::BlurPage)
      .SetMethod(kIsWebViewFocusedName, &PageWindow::IsPageFocused)
      .SetProperty(kWindowPageGetterName, &PageWindow::GetPage)
      .Build();
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// static
binding::ScriptWrapperBase* PageWindow::New(binding::CallArguments* args) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  v8::Isolate* isolate = args->isolate();
  if (!application || !application->IsReady()) {
    binding::ErrorRaiser(isolate).ThrowError(kBrowserWindowNotReadyMessage);
    return nullptr;
  }
  if (!args->IsForProperty() && args->Length() > 1) {
    args->ThrowError();
    return nullptr;
  }
  binding::Dictionary options = OptionsFromArguments(args);
  // A page another window shows stays there: two windows would host, and later destroy, the same page.
  v8::Local<v8::Value> page_value;
  // Only an owned page is refused here. A value that is no page at all goes on, as a hidden
  // preference, to the page view's constructor.
  if (options.Get(kPageOptionKey, &page_value) &&
      CheckPageOption(isolate, page_value) == PageOptionCheck::kOwnedByAWindow) {
    binding::ErrorRaiser(isolate).ThrowError(kPageAlreadyOwnedMessage);
    return nullptr;
  }
  auto* window = new PageWindow(isolate, options);
  if (!window->page_) {
    // The page view's exception is pending; the native window goes unseen.
    delete window;
    return nullptr;
  }
  // The script object is attached first and the page view placed next, so the options are applied
  // to a window that has both.
  window->AttachWrapperFromArgs(args);
  window->ShowPageView();
  window->InitNativeWindowFromOptions(options);
  return window;
}

// Goes through the script object because the window keeps no native pointer to its page view. When
// the object no longer converts, or its engine view has gone, nothing is placed.
void PageWindow::ShowPageView() {
  PageView* page_view = nullptr;
  if (!binding::ConvertFromScript(isolate(), page_view_object_.Get(isolate()), &page_view) || !page_view->view()) {
    return;
  }
  browser::PlatformWindow* window = GetPlatformWindow();
  window->widget()->AddViewBeneathContents(page_view->view());
  // The new view gets its place only through a layout, so one is asked for at once.
  if (views::View* content_view = window->content_view()) content_view->Layout();
}

// Acts on the renderer's widget, not on the native window; without a renderer it does nothing.
void PageWindow::FocusPage() {
  if (content::RenderWidgetHost* widget = PageWidget(web_contents())) widget->Focus();
}

void PageWindow::BlurPage() {
  if (content::RenderWidgetHost* widget = PageWidget(web_contents())) widget->Blur();
}

// False also while no renderer runs the page or its widget has no view.
bool PageWindow::IsPageFocused() {
  content::RenderWidgetHost* widget = PageWidget(web_contents());
  content::RenderWidgetHostView* view = widget ? widget->GetView() : nullptr;
  return view && view->HasFocus();
}

// Null only when the constructor stored no page. The handle is not cleared when the page ends, so
// the same object is still returned then.
v8::Local<v8::Value> PageWindow::GetPage() {
  if (page_object_.IsEmpty()) return v8::Null(isolate());
  return page_object_.Get(isolate());
}

void PageWindow::Focus() {
  if (page_ && page_->IsOffscreen()) return FocusPage();
  TopLevelWindow::Focus();
}

void PageWindow::Blur() {
  if (page_ && page_->IsOffscreen()) return BlurPage();
  TopLevelWindow::Blur();
}

// The base window takes the colour even without a page. The parsed value goes both to the page and
// to its stored preferences, which keeps the two in step.
void PageWindow::SetBackgroundColor(const std::string& color) {
  TopLevelWindow::SetBackgroundColor(color);
  WebPage* page = page_.get();
  if (!page) return;
  const uint32_t parsed = binding::util::ParseCssColor(color);
  page->SetBackgroundColor(parsed);
  if (browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(page->web_contents())) {
    preferences->set_background_color(parsed);
  }
}

void PageWindow::CloseImmediately() {
  // Children first: a page window's children go with it.
  for (TopLevelWindow* child : GetChildWindowObjects()) {
    if (!child->GetPlatformWindow()->IsClosed()) child->GetPlatformWindow()->CloseImmediately();
  }
  TopLevelWindow::CloseImmediately();
  // No report follows a closed window.
  responsiveness_.Cancel();
}

void PageWindow::OnCloseButtonClicked(bool* prevent) {
  // The window closes when its page goes; the page decides.
  *prevent = true;
  // A report already pending keeps its time: clicks at 0 s and 3 s lead to one report at 5 s, not
  // at 8 s.
  if (!responsiveness_.IsPending()) responsiveness_.OnCloseRequested();
  content::WebContents* contents = web_contents();
  WebPage* page = page_.get();
  if (!contents || !page) return;
  page->NotifyUserActivation();
  // A page with unload handlers is asked first and may refuse, which ends in
  // BeforeUnloadDialogCancelled. Other pages are closed directly.
  if (contents->NeedToFireBeforeUnloadOrUnloadEvents()) {
    contents->DispatchBeforeUnload(/*auto_cancel=*/false);
  } else {
    contents->ClosePage();
  }
}

// The page stays, so the window list learns that this close is off, and the report scheduled by
// the close click must not fire for a page that did answer.
void PageWindow::BeforeUnloadDialogCancelled() {
  browser::BrowserProcessObject* root = browser::BrowserProcessObject::Get();
  if (root && GetPlatformWindow()) root->window_list()->WindowCloseCancelled(GetPlatformWindow());
  responsiveness_.Cancel();
}

// The page is forgotten before the window closes, so handlers that run during the close find
// neither `page_` nor web contents to call.
void PageWindow::WebContentsDestroyed() {
  page_.reset();
  Observe(nullptr);
  CloseImmediately();
}

void PageWindow::OnBlur() {
  if (page_ && web_contents()) web_contents()->StoreFocus();
  TopLevelWindow::OnBlur();
}

// Undoes the StoreFocus of OnBlur. While the developer tools are open the page is not focused on
// top of that, since the focus may belong to them.
void PageWindow::OnFocus() {
  if (page_ && web_contents()) {
    web_contents()->RestoreFocus();
    if (!page_->IsDevToolsOpened()) web_contents()->Focus();
  }
  TopLevelWindow::OnFocus();
}

void PageWindow::OnShow() {
  if (web_contents()) web_contents()->WasShown();
  TopLevelWindow::OnShow();
}

void PageWindow::OnHide() {
  // Occluded, not hidden: the page keeps running as if its window were covered.
  if (web_contents()) web_contents()->WasOccluded();
  TopLevelWindow::OnHide();
}

void PageWindow::OnControlsOverlayLayout(const gfx::Rect& overlay) {
  if (web_contents()) web_contents()->UpdateWindowControlsOverlay(overlay);
}

// A renderer that hangs and answers 30 ms later causes no unresponsive event, as the grace is 50
// ms; the responsive event is still emitted.
void PageWindow::OnRendererUnresponsive(content::RenderProcessHost* /*render_process_host*/) {
  responsiveness_.OnRendererUnresponsive();
}

void PageWindow::OnRendererResponsive(content::RenderProcessHost* /*render_process_host*/) {
  responsiveness_.OnRendererResponsive();
}

void PageWindow::OnSetContentBounds(const gfx::Rect& bounds) { GetPlatformWindow()->SetBounds(bounds, false); }

void PageWindow::OnActivateContents() {
  browser::PlatformWindow* window = GetPlatformWindow();
  if (window->IsFlagQ() && window->IsFlagR()) window->SetFlagR(false);
}

void PageWindow::OnPageTitleUpdated(const std::u16string& title, bool explicit_set) {
  // Emit runs script that can delete this window. `alive` therefore has to be tested before
  // members are touched again, and the order of the conditions below matters.
  base::WeakPtr<PageWindow> alive = weak_factory_.GetWeakPtr();
  v8::HandleScope scope(isolate());
  const bool prevented = Emit(page_events::kPageTitleUpdated, title, explicit_set);
  // A listener may have closed the window: its title is then left alone.
  if (prevented || !alive || GetWrapper().IsEmpty() || GetPlatformWindow()->IsClosed()) return;
  GetPlatformWindow()->SetTitle(base::UTF16ToUTF8(title));
}

// Runs from a delayed task, so the window's state is checked now and not when the report was
// scheduled. A disabled window reports nothing.
void PageWindow::OnUnresponsive() {
  browser::PlatformWindow* window = GetPlatformWindow();
  if (window && !window->IsClosed() && window->IsEnabled()) Emit(page_events::kUnresponsive);
}

void PageWindow::OnResponsive() { Emit(page_events::kResponsive); }

void InitializeBrowserWindowModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                   v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // A failure to make the constructor ends the process here, as ToLocalChecked does not return an
  // empty handle.
  v8::Local<v8::Function> constructor = PageWindow::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked();
  binding::ModuleExports(exports, context).Set(kBrowserWindowClassName, constructor.As<v8::Value>());
}

}  // namespace api
