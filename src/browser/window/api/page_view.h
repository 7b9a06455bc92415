#pragma once

// The web-contents view module: `WebContentsView`, a view (view.h) that shows one page. Its engine view is the
// page's own view, which belongs to the page and is never deleted here (the page takes it along when it
// goes). While the view is in a window, the window asks it whether a point lies in the page's draggable
// regions (its non-client hit test), so that the page can be dragged by them.
//
//   new WebContentsView()                                  a new page, hidden unless the preferences show it
//   new WebContentsView({webPreferences: {...}})           a new page with these preferences
//   new WebContentsView({webContents: page})               an existing page that no window owns yet
//
// The view holds its page's script object, and destroys the page when it goes itself; once the page's engine
// page has gone, the view forgets the page and its members no longer reach one.
//
// Main thread only.

#include <v8.h>

#include <optional>

#include "engine/base/memory/weak_ptr.h"
#include "engine/content/browser/web_contents_observer.h"
#include "engine/gin/wrapper_info.h"
#include "engine/ui/gfx/point.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/browser/window/api/view.h"
#include "src/browser/window/platform_window.h"

namespace api {

// The script-visible names (docs/api.md).
inline constexpr char kPageViewClassName[] = "WebContentsView";
inline constexpr char kPageGetterName[] = "webContents";
inline constexpr char kWebPreferencesOptionKey[] = "webPreferences";
// Also the browser window's option that hands it an existing page. The page travels on to the page wrapper in
// the page preferences, as a private property of the same name that scripts cannot see.
inline constexpr char kPageOptionKey[] = "webContents";
// The window option that shows the window; a page made for a view is hidden unless its preferences say so.
inline constexpr char kShowOptionKey[] = "show";
inline constexpr char kOptionsNotObjectMessage[] = "Options must be an object";
inline constexpr char kWebPreferencesNotObjectMessage[] = "Options.webPreferences must be an object";
inline constexpr char kPageOptionNotPageMessage[] = "Options.webContents must be a page object";
inline constexpr char kPageAlreadyOwnedMessage[] = "Options.webContents is already attached to a window";

void InitializePageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context, void* priv);

class WebPage;

// What a page view shows: the page's script object and the page.
struct PageForView {
  v8::Local<v8::Object> page_object;
  WebPage* page = nullptr;
};

// Whether `value` is a page a view can show (a live page with a view of its own), and whether a window owns
// it already.
enum class PageOptionCheck { kNotAPage, kOwnedByAWindow, kUsable };
PageOptionCheck CheckPageOption(v8::Isolate* isolate, v8::Local<v8::Value> value);
// Adopts the page that `web_preferences` holds under the hidden page key (merging the preferences into it)
// or makes a new page from them. None when no page could be made.
std::optional<PageForView> CreatePageForView(v8::Isolate* isolate, binding::Dictionary& web_preferences);

class PageView : public View, public content::WebContentsObserver, public browser::DraggableRegionProvider {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The class's template, inheriting the view's; made on first use in the isolate and cached there.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template);

  // A page view made by the constructor with {webPreferences: web_preferences}, in the current context: the
  // browser window builds its page on one. Null when the constructor threw (its exception stays pending) or
  // made nothing.
  static PageView* Create(v8::Isolate* isolate, v8::Local<v8::Object> web_preferences);

  ~PageView() override;

  // The script members: the view's background colour and the page's, and the page.
  void SetBackgroundColor(binding::CallArguments* args);
  v8::Local<v8::Value> GetPage();

  // The page shown; null once its engine page has gone.
  WebPage* page() const { return page_.get(); }

  // browser::DraggableRegionProvider: 2 (caption) inside the page's draggable region, 0 elsewhere and
  // without a page.
  int NonClientHitTest(const gfx::Point& point) override;

  // views::ViewObserver:
  void OnViewAddedToWidget(views::View* observed_view) override;
  void OnViewRemovedFromWidget(views::View* observed_view) override;

  // content::WebContentsObserver:
  void WebContentsDestroyed() override;

 private:
  PageView(v8::Isolate* isolate, const PageForView& page);

  static binding::ScriptWrapperBase* New(binding::CallArguments* args);

  v8::Global<v8::Object> page_object_;
  base::WeakPtr<WebPage> page_;
  // The window whose draggable-region providers hold this view; unregistered when the view leaves it or goes.
  base::WeakPtr<browser::PlatformWindow> window_;
};

}  // namespace api
