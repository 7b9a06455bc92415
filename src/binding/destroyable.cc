#include "src/binding/destroyable.h"

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrapper_info.h"
#include "src/binding/script_wrapper_base.h"

namespace binding {

namespace {

// Cache keys of the two shared templates in the helper library's per-isolate data.
gin::WrapperInfo kDestroyTemplateKey;
gin::WrapperInfo kIsDestroyedTemplateKey;

v8::Local<v8::FunctionTemplate> SharedTemplate(v8::Isolate* isolate, gin::PerIsolateData* data,
                                               const gin::WrapperInfo* key, v8::FunctionCallback callback) {
  v8::Local<v8::FunctionTemplate> function_template = data->GetFunctionTemplate(key);
  if (function_template.IsEmpty()) {
    function_template = v8::FunctionTemplate::New(isolate, callback);
    data->SetFunctionTemplate(key, function_template);
  }
  return function_template;
}

}  // namespace

void Destroyable::MakeDestroyable(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
  v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
  prototype->Set(gin::StringToSymbol(isolate, "destroy"),
                 SharedTemplate(isolate, data, &kDestroyTemplateKey, &Destroy));
  prototype->Set(gin::StringToSymbol(isolate, "isDestroyed"),
                 SharedTemplate(isolate, data, &kIsDestroyedTemplateKey, &IsDestroyed));
}

void Destroyable::Destroy(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The unwrap checks that the receiver is one of our own wrappers with its object still there; anything
  // else (another embedder's object, a destroyed wrapper) is left alone. The destructor clears the field.
  if (ScriptWrapperBase* object = UnwrapTrackableObject(info.GetIsolate(), info.This())) delete object;
}

void Destroyable::IsDestroyed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(IsWrappedObjectDestroyed(info.This()));
}

}  // namespace binding
