#include "src/runtime/event_object_constructor.h"

#include "engine/base/logging.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/event_object.h"

namespace runtime {

namespace {

// `new Event()` in a script: a fresh event object, as native emitters make them.
void ConstructEventObject(const v8::FunctionCallbackInfo<v8::Value>& info) {
  gin::Handle<binding::EventObject> event = binding::EventObject::Create(info.GetIsolate());
  if (!event.IsEmpty()) info.GetReturnValue().Set(event.ToV8());
}

}  // namespace

v8::Local<v8::Function> GetEventObjectConstructor(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  const gin::WrapperInfo* key = &binding::EventObject::kWrapperInfo;
  v8::Local<v8::FunctionTemplate> constructor = data->GetFunctionTemplate(key);
  if (constructor.IsEmpty()) {
    constructor = v8::FunctionTemplate::New(isolate, &ConstructEventObject);
    constructor->InstanceTemplate()->SetInternalFieldCount(gin::kNumberOfWrapperFields);
    constructor->SetClassName(v8::String::NewFromUtf8Literal(isolate, binding::EventObject::kTypeName));
    // The instances themselves are the wrappers of native event objects, made from the class's own template
    // (binding::EventObject::GetObjectTemplateBuilder, cached by the helper library under the same key).
    data->SetFunctionTemplate(key, constructor);
  }
  v8::Local<v8::Function> function;
  CHECK(constructor->GetFunction(context).ToLocal(&function));
  return scope.Escape(function);
}

}  // namespace runtime
