/*
 * Exposes the toolkit's image view to script as a class that inherits from the base view's class.
 * Module initialization exports the constructor function of a template that is built once per
 * isolate; constructing from script runs New, which makes the engine view and its wrapper together
 * and ties the wrapper to the script object being constructed. After that, setImage is the one
 * call that this class adds, and it acts on the engine view held by the base class.
 */
#include "src/browser/window/api/image_view.h"

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/class_constructor.h"
#include "src/binding/module_exports.h"
#include "src/binding/prototype_builder.h"
#include "src/common/api/native_image.h"

namespace api {

gin::WrapperInfo ImageView::kWrapperInfo;

// static
v8::Local<v8::FunctionTemplate> ImageView::GetClassTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&ImageView::New));
  class_template->Inherit(View::GetClassTemplate(isolate));
  BuildPrototype(isolate, class_template);
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// static
void ImageView::BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  class_template->SetClassName(gin::StringToSymbol(isolate, kImageViewClassName));
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kImageViewClassName)
      .SetMethod(kSetImageName, &ImageView::SetImage)
      .Build();
}

// static
binding::ScriptWrapperBase* ImageView::New(binding::CallArguments* args) {
  auto* image_view = new ImageView(new views::ImageView());
  image_view->AttachWrapperFromArgs(args);
  return image_view;
}

ImageView::ImageView(views::ImageView* image_view) : View(image_view) {}

ImageView::~ImageView() = default;

void ImageView::SetImage(binding::CallArguments* args) {
  NativeImage* image = nullptr;
  // The argument is only peeked at here, so on failure it is still the current one when
  // SkipAndThrowError reports it. On success the Skip below consumes it.
  if (!NativeImage::FromScriptValue(args->isolate(), args->PeekNext(), &image, NativeImage::kSilentOnFailure)) {
    return args->SkipAndThrowError();
  }
  args->Skip();
  // The base class may no longer have an engine view. The call then does nothing, but an unusable
  // argument has already thrown by this point.
  if (image_view()) image_view()->SetImage(image->GetToolkitImage());
}

void InitializeImageViewModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                               v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  binding::ModuleExports(exports, context)
      .Set(kImageViewClassName,
           ImageView::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked().As<v8::Value>());
}

}  // namespace api
