/*
 * Exposes a view that shows a web page, and ties the lifetimes of the two together. The
 * constructor path reads the script options, obtains a page from them and only then builds the
 * view around the page's own engine view. While the view sits in a window's widget, it is
 * registered there as a provider of draggable regions, and the window is remembered so that it can
 * be unregistered later. Either side may end first: destroying the view destroys the page, while
 * the end of the page's contents clears the references here and leaves an empty shell.
 */
#include "src/browser/window/api/page_view.h"

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ui/views/layout/flex_behavior.h"
#include "src/binding/class_constructor.h"
#include "src/binding/module_exports.h"
#include "src/binding/prototype_builder.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/page_preferences.h"

namespace api {
namespace {

constexpr int kHitCaption = 2;
constexpr int kHitNowhere = 0;

}  // namespace

PageOptionCheck CheckPageOption(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  WebPage* page = nullptr;
  // A page that only observes an engine page someone else shows has no view to give.
  if (!binding::ConvertFromScript(isolate, value, &page) || !page || !page->page_view()) {
    return PageOptionCheck::kNotAPage;
  }
  // Owned means that the page has an owner window, which OnViewAddedToWidget sets. A page whose
  // view has not yet entered a window therefore still counts as usable.
  return page->owner_window() ? PageOptionCheck::kOwnedByAWindow : PageOptionCheck::kUsable;
}

std::optional<PageForView> CreatePageForView(v8::Isolate* isolate, binding::Dictionary& web_preferences) {
  auto [page_object, page] = WebPage::CreateForViewOptions(isolate, web_preferences);
  // The PageView constructor dereferences the page and wraps its engine view without checking, so
  // a result is given only when the script object, the page and its view are all there.
  if (!page || page_object.IsEmpty() || !page->page_view()) return std::nullopt;
  return PageForView{page_object, page};
}

gin::WrapperInfo PageView::kWrapperInfo;

// static
v8::Local<v8::FunctionTemplate> PageView::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&PageView::New));
  class_template->Inherit(View::GetClassTemplate(isolate));
  BuildPrototype(isolate, class_template);
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// static
void PageView::BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  class_template->SetClassName(gin::StringToSymbol(isolate, kPageViewClassName));
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kPageViewClassName)
      .SetMethod(kSetBackgroundColorName, &PageView::SetBackgroundColor)
      .SetProperty(kPageGetterName, &PageView::GetPage)
      .Build();
}

// static
PageView* PageView::Create(v8::Isolate* isolate, v8::Local<v8::Object> web_preferences) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  binding::Dictionary options = binding::Dictionary::CreateEmpty(isolate);
  if (!options.Set(kWebPreferencesOptionKey, web_preferences)) return nullptr;
  v8::Local<v8::Value> arguments[] = {options.GetHandle()};
  v8::Local<v8::Object> object;
  // Goes through the script constructor instead of calling New directly, so native callers get the
  // same option checks and a properly wrapped object. The preferences are nested under their
  // option key because ReadPageViewOptions expects them there.
  if (!GetClassTemplate(isolate)
           ->GetFunction(context)
           .ToLocalChecked()
           ->NewInstance(context, 1, arguments)
           .ToLocal(&object)) {
    return nullptr;
  }
  PageView* page_view = nullptr;
  if (!binding::ConvertFromScript(isolate, object, &page_view)) return nullptr;
  return page_view;
}

namespace {

// Reads the constructor's options into the page's web preferences (with their show key) and the page given;
// false, with the error or what a getter threw pending, when they cannot be used.
bool ReadPageViewOptions(binding::CallArguments* args, binding::Dictionary* web_preferences,
                         v8::Local<v8::Value>* page_value) {
  v8::Isolate* isolate = args->isolate();
  v8::TryCatch try_catch(isolate);
  // The error is thrown while try_catch is active, so it is caught first and ReThrow then passes
  // it on to the caller. A null message means that a getter's exception is already caught and only
  // needs passing on.
  auto fail = [&try_catch, args](const char* message) {
    if (message) args->ThrowErrorMessage(message);
    try_catch.ReThrow();
    return false;
  };
  // A first argument counts even when it is undefined.
  if (args->Length() > 0) {
    v8::Local<v8::Value> first = args->Argument(0);
    if (!first->IsObject()) return fail(kOptionsNotObjectMessage);
    binding::Dictionary options(isolate, first.As<v8::Object>());
    v8::Local<v8::Value> value;
    if (options.Get(kWebPreferencesOptionKey, &value)) {
      if (!value->IsObject()) return fail(kWebPreferencesNotObjectMessage);
      *web_preferences = binding::Dictionary(isolate, value.As<v8::Object>());
    }
    // A failed Get can mean a missing key or a getter that threw. Only the second ends the read,
    // and it must do so before further script runs in the next Get.
    if (try_catch.HasCaught()) return fail(nullptr);
    if (options.Get(kPageOptionKey, &value)) {
      switch (CheckPageOption(isolate, value)) {
        case PageOptionCheck::kNotAPage:
          return fail(kPageOptionNotPageMessage);
        case PageOptionCheck::kOwnedByAWindow:
          return fail(kPageAlreadyOwnedMessage);
        case PageOptionCheck::kUsable:
          *page_value = value;
          break;
      }
    }
    if (try_catch.HasCaught()) return fail(nullptr);
  }
  if (web_preferences->GetHandle().IsEmpty()) *web_preferences = binding::Dictionary::CreateEmpty(isolate);
  // A page made for a view starts hidden unless its preferences say otherwise.
  v8::Local<v8::Value> show;
  // With preferences { show: true } the value stays; with {} the key is added as false. A getter
  // that throws is not taken for a missing key.
  if (!web_preferences->Get(kShowOptionKey, &show) && !try_catch.HasCaught()) {
    web_preferences->Set(kShowOptionKey, false);
  }
  if (try_catch.HasCaught()) return fail(nullptr);
  // The page given travels under a hidden key in the same dictionary that New passes to
  // CreatePageForView, so one argument carries both. Without a page there is nothing to store and
  // the read succeeds.
  return page_value->IsEmpty() || web_preferences->SetHidden(kPageOptionKey, *page_value);
}

}  // namespace

// static
binding::ScriptWrapperBase* PageView::New(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  binding::Dictionary web_preferences;
  v8::Local<v8::Value> page_value;
  if (!ReadPageViewOptions(args, &web_preferences, &page_value)) return nullptr;
  std::optional<PageForView> page = CreatePageForView(isolate, web_preferences);
  if (!page) return nullptr;
  auto* page_view = new PageView(isolate, *page);
  page_view->AttachWrapperFromArgs(args);
  return page_view;
}

PageView::PageView(v8::Isolate* isolate, const PageForView& page)
    : View(page.page->page_view()),
      content::WebContentsObserver(page.page->web_contents()),
      page_object_(isolate, page.page_object),
      page_(page.page->GetWeakPtr()) {
  // The page takes its view along when it goes.
  set_owns_view(false);
  // A flex-laid-out parent may shrink it to its minimum and grow it without bound.
  view()->SetFlexBehavior(views::FlexSpecification::ScaleToMinimumUnbounded());
}

PageView::~PageView() {
  // The window was handed this object's address, so it must drop it before the object goes.
  // window_ is weak and tests false if the window went first.
  if (window_) window_->RemoveDraggableRegionProvider(this);
  // The view's page goes with it.
  if (WebPage* page = page_.get()) page->Destroy();
  // Destroying the page may already have led to WebContentsDestroyed, which clears these same two
  // members; clearing them again does no harm.
  page_.reset();
  page_object_.Reset();
  Observe(nullptr);
}

void PageView::SetBackgroundColor(binding::CallArguments* args) {
  const std::optional<uint32_t> color = OptionalColorArgument(args);
  SetViewBackgroundColor(color);
  WebPage* page = page_.get();
  // The view has its colour by now, so a view whose page has gone is still painted. The page and
  // its stored preferences are updated only while the page exists.
  if (!page) return;
  page->SetBackgroundColor(color);
  if (browser::PagePreferences* preferences = browser::PagePreferences::FromWebContents(page->web_contents())) {
    preferences->set_background_color(color);
  }
}

v8::Local<v8::Value> PageView::GetPage() {
  if (page_object_.IsEmpty()) return v8::Undefined(isolate());
  return page_object_.Get(isolate());
}

int PageView::NonClientHitTest(const gfx::Point& point) {
  WebPage* page = page_.get();
  if (!page || !view()) return kHitNowhere;
  const gfx::Rect bounds = view()->GetBoundsInRoot();
  // The region is tested in the view's own coordinates, while the point comes in the root's. With
  // the view at (100, 20), a point at (130, 50) becomes (30, 30).
  const gfx::Point in_view(point.x() - bounds.x(), point.y() - bounds.y());
  const gfx::Region* region = page->GetDraggableRegion();
  return region && region->Contains(in_view) ? kHitCaption : kHitNowhere;
}

// The view can outlive its page. From here on GetPage gives undefined, NonClientHitTest claims
// nothing, and the destructor has no page left to destroy.
void PageView::WebContentsDestroyed() {
  page_.reset();
  page_object_.Reset();
}

void PageView::OnViewAddedToWidget(views::View* observed_view) {
  browser::PlatformWindow* window = browser::PlatformWindow::FromWidget(observed_view->GetWidget());
  if (!window) return;
  // A view that turns up in a second window without a removal in between is first unregistered
  // from the old one, which would otherwise keep asking it for draggable regions. The new window
  // is remembered weakly, since the view does not own it.
  if (window_ && window_.get() != window) window_->RemoveDraggableRegionProvider(this);
  window_ = window->GetWeakPtr();
  if (WebPage* page = page_.get()) page->SetOwnerWindow(window);
  window->AddDraggableRegionProvider(this);
}

void PageView::OnViewRemovedFromWidget(views::View* /*observed_view*/) {
  // The view has left the widget's tree already, so the window is the one remembered.
  if (window_) window_->RemoveDraggableRegionProvider(this);
  // Forgetting the window keeps the destructor from unregistering a second time.
  window_.reset();
}

void InitializePageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                              v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  binding::ModuleExports(exports, context)
      .Set(kPageViewClassName,
           PageView::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked().As<v8::Value>());
}

}  // namespace api
