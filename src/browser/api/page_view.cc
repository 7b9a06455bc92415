/*
 * Exposes a page-showing view to scripts as a class whose template inherits that of View. Native
 * callers use Create, which runs the same constructor as a script's `new`, so the options are
 * checked in one place, New. New gathers the preferences and the page option, obtains the native
 * page view and ties the result to the script object. Later, widget notices move the view's
 * registration as a draggable-region provider between windows, and the destructor drops whatever
 * registration is left.
 */
#include "src/browser/api/page_view.h"

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ui/views/layout/flex_behavior.h"
#include "src/binding/class_constructor.h"
#include "src/binding/module_exports.h"
#include "src/binding/prototype_builder.h"

namespace api {

PageOptionCheck CheckPageOption(v8::Isolate* /*isolate*/, v8::Local<v8::Value> /*value*/) {
  return PageOptionCheck::kNotAPage;
}

std::optional<PageForView> CreatePageForView(v8::Isolate* /*isolate*/, binding::Dictionary& /*web_preferences*/) {
  return std::nullopt;
}

// Its address, not its content, is the key under which the isolate's data keeps the class
// template.
gin::WrapperInfo PageView::kWrapperInfo;

// static
v8::Local<v8::FunctionTemplate> PageView::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  // The template is made once per isolate; later calls get the same one, so all instances share
  // one class.
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&PageView::New));
  // The parent link and the prototype members are set before the template is cached and handed
  // out, because V8 takes no template changes once a function has been made from it.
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
  // The preferences are nested under the key that New reads from its first argument, so New sees
  // the same shape as from a script.
  if (!options.Set(kWebPreferencesOptionKey, web_preferences)) return nullptr;
  v8::Local<v8::Value> arguments[] = {options.GetHandle()};
  v8::Local<v8::Object> object;
  // When New throws or the construction fails, the instance is empty and Create answers null; an
  // exception may then be pending for the caller.
  if (!GetClassTemplate(isolate)
           ->GetFunction(context)
           .ToLocalChecked()
           ->NewInstance(context, 1, arguments)
           .ToLocal(&object)) {
    return nullptr;
  }
  PageView* page_view = nullptr;
  // Gets the native object back out of the script object that New attached it to.
  if (!binding::ConvertFromScript(isolate, object, &page_view)) return nullptr;
  return page_view;
}

// static
binding::ScriptWrapperBase* PageView::New(binding::CallArguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Stays without a handle until the options supply preferences; the emptiness test further down
  // depends on that.
  binding::Dictionary web_preferences;
  v8::Local<v8::Value> page_value;
  // A first argument counts even when it is undefined.
  if (args->Length() > 0) {
    v8::Local<v8::Value> first = args->Argument(0);
    // Null and undefined fail here as well, so `new` with an explicit undefined throws, while
    // `new` without arguments goes on with empty preferences.
    if (!first->IsObject()) {
      args->ThrowErrorMessage(kOptionsNotObjectMessage);
      return nullptr;
    }
    binding::Dictionary options(isolate, first.As<v8::Object>());
    v8::Local<v8::Value> value;
    if (options.Get(kWebPreferencesOptionKey, &value)) {
      if (!value->IsObject()) {
        args->ThrowErrorMessage(kWebPreferencesNotObjectMessage);
        return nullptr;
      }
      web_preferences = binding::Dictionary(isolate, value.As<v8::Object>());
    }
    if (options.Get(kPageOptionKey, &value)) {
      switch (CheckPageOption(isolate, value)) {
        case PageOptionCheck::kNotAPage:
          args->ThrowErrorMessage(kPageOptionNotPageMessage);
          return nullptr;
        case PageOptionCheck::kOwnedByAWindow:
          args->ThrowErrorMessage(kPageAlreadyOwnedMessage);
          return nullptr;
        case PageOptionCheck::kUsable:
          page_value = value;
          break;
      }
    }
  }
  // The steps below write into the preferences, so they need a real object even when the script
  // gave none.
  if (web_preferences.GetHandle().IsEmpty()) web_preferences = binding::Dictionary::CreateEmpty(isolate);
  v8::Local<v8::Value> show;
  // The default is written just where the script left the key out; a `show` value of its own
  // stays. It lands in the script's own preferences object when one was passed.
  if (!web_preferences.Get(kShowOptionKey, &show) && !web_preferences.Set(kShowOptionKey, false)) return nullptr;
  if (!page_value.IsEmpty()) {
    // A private symbol keeps the page out of the script-visible properties. ForApi looks the
    // symbol up by name, so other native code can reach the value with the same string.
    v8::Local<v8::Private> hidden_page_key = v8::Private::ForApi(isolate, gin::StringToSymbol(isolate, kPageOptionKey));
    if (!web_preferences.GetHandle()->SetPrivate(context, hidden_page_key, page_value).FromMaybe(false)) return nullptr;
  }
  std::optional<PageForView> page = CreatePageForView(isolate, web_preferences);
  if (!page) return nullptr;
  auto* page_view = new PageView(isolate, *page);
  // Binds the native object to the script object under construction, so this comes before New
  // hands it back.
  page_view->AttachWrapperFromArgs(args);
  return page_view;
}

// The base class takes the native view, while the page's script object is kept for GetPage. The
// native view must not be null, as its flex behaviour is set here.
PageView::PageView(v8::Isolate* isolate, const PageForView& page)
    : View(page.page_view), page_object_(isolate, page.page_object) {
  // The page takes its view along when it goes.
  set_owns_view(false);
  // A flex-laid-out parent may shrink it to its minimum and grow it without bound.
  page.page_view->SetFlexBehavior(views::FlexSpecification::ScaleToMinimumUnbounded());
}

// The window is held weakly, so one that has already gone is skipped; a living one must not keep a
// pointer to a destroyed provider.
PageView::~PageView() {
  if (window_) window_->RemoveDraggableRegionProvider(this);
}

void PageView::SetBackgroundColor(binding::CallArguments* args) { View::SetBackgroundColor(args); }

v8::Local<v8::Value> PageView::GetPage() {
  if (page_object_.IsEmpty()) return v8::Undefined(isolate());
  return page_object_.Get(isolate());
}

int PageView::NonClientHitTest(const gfx::Point& /*point*/) { return 0; }

void PageView::OnViewAddedToWidget(views::View* observed_view) {
  // Null when the widget belongs to no platform window; the remembered window is then left as it
  // was.
  browser::PlatformWindow* window = browser::PlatformWindow::FromWidget(observed_view->GetWidget());
  if (!window) return;
  // Covers a move from window A straight to window B: A drops this provider before B is remembered
  // and gets it.
  if (window_ && window_.get() != window) window_->RemoveDraggableRegionProvider(this);
  window_ = window->GetWeakPtr();
  window->AddDraggableRegionProvider(this);
}

void PageView::OnViewRemovedFromWidget(views::View* /*observed_view*/) {
  // The view has left the widget's tree already, so the window is the one remembered.
  if (window_) window_->RemoveDraggableRegionProvider(this);
  // Forgetting the window keeps the destructor from removing the provider a second time.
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
