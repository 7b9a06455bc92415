/*
 * Gives scripts the BrowserWindow class on top of the base window class. New checks that the
 * application is ready and that the arguments fit, then builds the object, binds it to its script
 * object and sets up the native window from the options. Reports about the renderer come back
 * through the delegate methods and leave as script events, until CloseImmediately cancels them.
 */
#include "src/browser/api/page_window.h"

#include "engine/base/functional/bind.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/class_constructor.h"
#include "src/binding/error_raiser.h"
#include "src/binding/module_exports.h"
#include "src/browser/browser_application.h"

namespace api {

gin::WrapperInfo PageWindow::kWrapperInfo;

PageWindow::PageWindow(v8::Isolate* isolate, binding::Dictionary& options) : TopLevelWindow(isolate, options) {}

PageWindow::~PageWindow() = default;

// static
v8::Local<v8::FunctionTemplate> PageWindow::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&PageWindow::New));
  class_template->Inherit(TopLevelWindow::GetClassTemplate(isolate));
  class_template->SetClassName(gin::StringToSymbol(isolate, kBrowserWindowClassName));
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// static
binding::ScriptWrapperBase* PageWindow::New(binding::CallArguments* args) {
  browser::BrowserApplication* application = browser::BrowserApplication::Get();
  // A missing application object counts as not ready, so both cases give the script the same
  // error.
  if (!application || !application->IsReady()) {
    binding::ErrorRaiser(args->isolate()).ThrowError(kBrowserWindowNotReadyMessage);
    return nullptr;
  }
  // `new BrowserWindow({}, 1)` throws here, while zero or one argument passes; calls made for a
  // property are exempt from the count.
  if (!args->IsForProperty() && args->Length() > 1) {
    args->ThrowError();
    return nullptr;
  }
  binding::Dictionary options = OptionsFromArguments(args);
  auto* window = new PageWindow(args->isolate(), options);
  // The script object is attached before the native window is set up, so the window already has
  // its script side during that step.
  window->AttachWrapperFromArgs(args);
  window->InitNativeWindowFromOptions(options);
  return window;
}

void PageWindow::CloseImmediately() {
  // Children first: a page window's children go with it.
  for (TopLevelWindow* child : GetChildWindowObjects()) {
    // A child that is already closed is skipped rather than closed twice.
    if (!child->GetPlatformWindow()->IsClosed()) child->GetPlatformWindow()->CloseImmediately();
  }
  TopLevelWindow::CloseImmediately();
  // No report follows a closed window.
  responsiveness_.Cancel();
}

void PageWindow::OnUnresponsive() {
  browser::PlatformWindow* window = GetPlatformWindow();
  // A missing, closed or disabled window stays silent, so scripts get no unresponsive event for
  // it.
  if (window && !window->IsClosed() && window->IsEnabled()) Emit(kUnresponsiveEvent);
}

// Emitted whatever state the window is in, unlike the unresponsive event.
void PageWindow::OnResponsive() { Emit(kResponsiveEvent); }

void InitializeBrowserWindowModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                   v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> constructor = PageWindow::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked();
  binding::ModuleExports(exports, context).Set(kBrowserWindowClassName, constructor.As<v8::Value>());
}

}  // namespace api
