// The page's side towards the windows and views that show it: its owner window, its view, its background
// colour and draggable regions, the page of a web-contents view, and its close when it asks for one.

#include <utility>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"
#include "src/browser/page/autofill_driver.h"
#include "src/browser/page/offscreen_contents_view.h"
#include "src/browser/page/page_preferences.h"
#include "src/browser/window/api/page_view.h"
#include "src/browser/window/platform_window_link.h"

namespace api {
namespace {

// The page types' default backgrounds: browser views and embedded web views that use the guest colours are
// transparent, every other page is opaque white.
constexpr uint32_t kTransparentDefaultColor = 0x00000000;
constexpr uint32_t kOpaqueDefaultColor = 0xFFFFFFFF;

}  // namespace

// static
std::pair<v8::Local<v8::Object>, WebPage*> WebPage::CreateForViewOptions(v8::Isolate* isolate,
                                                                         binding::Dictionary web_preferences) {
  v8::Local<v8::Value> value;
  WebPage* page = nullptr;
  if (web_preferences.GetHidden(kPageOptionKey, &value) && binding::ConvertFromScript(isolate, value, &page) && page) {
    if (browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(page->web_contents())) {
      preferences->Merge(web_preferences);
      page->SetBackgroundColor(preferences->background_color());
    }
    return {value.As<v8::Object>(), page};
  }
  return Create(isolate, std::move(web_preferences));
}

void WebPage::RemoveObserver(WebPageObserver* observer) {
  if (!observers_.empty()) observers_.RemoveObserver(observer);
}

void WebPage::SetOwnerWindow(browser::PlatformWindow* window) {
  if (owner_window_) owner_window_->RemoveBackgroundThrottlingSource(this);
  if (offscreen_view_) offscreen_view_->SetNativeWindow(window);
  // The engine page the page owns; one it only observes is linked by its owner.
  content::WebContents* contents = owned_contents_.get();
  owner_window_leave_watch_.Watch(window);
  if (!window) {
    owner_window_.reset();
    if (contents) browser::PlatformWindowLink::RemoveFromWebContents(contents);
    return;
  }
  owner_window_ = window->GetWeakPtr();
  if (contents) browser::PlatformWindowLink::CreateForWebContents(contents, owner_window_);
  CHECK(owner_window_) << "the owner window lives while it is set";
  owner_window_->AddBackgroundThrottlingSource(this);
}

void WebPage::NotifyUserActivation() {
  if (!web_contents()) return;
  if (content::RenderFrameHost* main_frame = web_contents()->GetPrimaryMainFrame()) main_frame->NotifyUserActivation();
}

void WebPage::SetBackgroundColor(std::optional<uint32_t> color) {
  if (!web_contents()) return;
  const bool transparent_default =
      type_ == PageType::kBrowserView || (type_ == PageType::kWebView && use_guest_default_color_);
  const uint32_t applied = color.value_or(transparent_default ? kTransparentDefaultColor : kOpaqueDefaultColor);
  web_contents()->SetPageBaseBackgroundColor(applied);
  content::RenderWidgetHostView* view = web_contents()->GetRenderWidgetHostView();
  if (!web_contents()->GetPrimaryMainFrame() || !view) return;
  // The widget takes an opaque colour only; the content is drawn on the colour as it is.
  view->SetBackgroundColor(applied >= 0xFF000000u ? applied : 0);
  view->SetContentBackgroundColor(applied);
}

void WebPage::CloseContents(content::WebContents* /*source*/) {
  base::WeakPtr<WebPage> alive = GetWeakPtr();
  // Whatever the listeners do, the page goes (unless one of them destroyed it already).
  Emit(page_events::kClose);
  if (!alive) return;
  if (auto* factory = browser::AutofillDriverFactory::FromWebContents(web_contents())) factory->HidePopups();
  Destroy();
}

void WebPage::BeforeUnloadFired(content::WebContents* /*source*/, bool proceed, bool* proceed_to_fire_unload) {
  *proceed_to_fire_unload = !Emit(page_events::kBeforeUnloadAnswer, proceed);
}

}  // namespace api
