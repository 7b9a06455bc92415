#pragma once

// The browser window of scripts (`new BrowserWindow(options)`): a base window that shows one page. The window
// builds a web-contents view for its page (a new page made from its web preferences, or the page its options
// hand it) and puts the view beneath its content view. Window and page live and go together: the close
// button first asks the page to close (its before-unload listeners may keep it, and the window, open), the
// page's end closes the window at once, and the window's end destroys the page. Focus, visibility and the
// window-controls area are passed on to the page; the page's title, its renderer's responsiveness and its
// requests to move or activate come back as window events and operations.
//
// Main thread only.

#include <v8.h>

#include <string>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/browser/page/api/web_page_observer.h"
#include "src/browser/window/api/renderer_responsiveness.h"
#include "src/browser/window/api/top_level_window.h"

namespace api {

class WebPage;

inline constexpr char kBrowserWindowClassName[] = "BrowserWindow";
// Thrown when a script makes a browser window before the application is ready.
inline constexpr char kBrowserWindowNotReadyMessage[] = "Cannot create BrowserWindow before app is ready";
// The members, in binding order.
inline constexpr char kFocusOnWebViewName[] = "focusOnWebView";
inline constexpr char kBlurWebViewName[] = "blurWebView";
inline constexpr char kIsWebViewFocusedName[] = "isWebViewFocused";
inline constexpr char kWindowPageGetterName[] = "webContents";
// Options: false makes the page shown exactly when the window is (by default it counts as shown from the
// start, even in a hidden window).
inline constexpr char kPaintWhenInitiallyHiddenOption[] = "paintWhenInitiallyHidden";

void InitializeBrowserWindowModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context, void* priv);

class PageWindow : public TopLevelWindow,
                   public content::WebContentsObserver,
                   public WebPageObserver,
                   public RendererResponsiveness::Delegate {
 public:
  static gin::WrapperInfo kWrapperInfo;

  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;
  ~PageWindow() override;

  // The class's template, made once per isolate; it inherits the base window's members.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // The page shown; null once its engine page has gone.
  WebPage* page() const { return page_.get(); }

  // TopLevelWindow: closes the child windows first, and no unresponsive report follows.
  void CloseImmediately() override;

  // content::WebContentsObserver:
  void OnRendererUnresponsive(content::RenderProcessHost* render_process_host) override;
  void OnRendererResponsive(content::RenderProcessHost* render_process_host) override;
  void BeforeUnloadDialogCancelled() override;
  void WebContentsDestroyed() override;

  // WebPageObserver:
  void OnSetContentBounds(const gfx::Rect& bounds) override;
  void OnActivateContents() override;
  void OnPageTitleUpdated(const std::u16string& title, bool explicit_set) override;

 private:
  // Makes the window and its page view; without a page view (its constructor threw) the window has no page.
  PageWindow(v8::Isolate* isolate, binding::Dictionary& options);

  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  // The web preferences of the page to make (the options' own object, or a new one) with what the window
  // passes on in them; none, with the exception pending, when reading the options threw.
  binding::Dictionary PreparePagePreferences(v8::Isolate* isolate, binding::Dictionary& options);

  // Puts the page view beneath the content view and lays the window out.
  void ShowPageView();

  // The members.
  void FocusPage();
  void BlurPage();
  bool IsPageFocused();
  v8::Local<v8::Value> GetPage();

  // TopLevelWindow: an offscreen page takes the focus itself.
  void Focus() override;
  void Blur() override;
  // The page's background too.
  void SetBackgroundColor(const std::string& color) override;

  // browser::PlatformWindowObserver:
  void OnCloseButtonClicked(bool* prevent) override;
  void OnBlur() override;
  void OnFocus() override;
  void OnShow() override;
  void OnHide() override;
  void OnControlsOverlayLayout(const gfx::Rect& overlay) override;

  // RendererResponsiveness::Delegate:
  void OnUnresponsive() override;
  void OnResponsive() override;

  RendererResponsiveness responsiveness_{this};
  v8::Global<v8::Object> page_object_;
  v8::Global<v8::Object> page_view_object_;
  base::WeakPtr<WebPage> page_;
  base::WeakPtrFactory<PageWindow> weak_factory_{this};
};

}  // namespace api
