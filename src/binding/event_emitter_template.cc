/*
 * Links emitter classes to the prototype object registered from script. The prototype sits in the
 * isolate's IsolateRecord, while the templates built on it are cached in gin::PerIsolateData.
 * SetEventEmitterPrototype must therefore run before the first GetEmitterClassTemplateBuilder call
 * in an isolate, since a class's first template pulls in the event-emitter template, which reads
 * the prototype.
 */
#include "src/binding/event_emitter_template.h"

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/isolate_record.h"

namespace binding {

namespace {

// The cache key of the event-emitter template; no class has it as its own.
gin::WrapperInfo kEventEmitterTemplateKey;

gin::PerIsolateData* IsolateDataOf(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
  return data;
}

}  // namespace

v8::Local<v8::FunctionTemplate> GetEventEmitterTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = IsolateDataOf(isolate);
  v8::Local<v8::FunctionTemplate> emitter_template = data->GetFunctionTemplate(&kEventEmitterTemplateKey);
  if (!emitter_template.IsEmpty()) return emitter_template;

  // Opened only on a cache miss; a cached handle goes straight to the caller's scope.
  v8::EscapableHandleScope scope(isolate);
  emitter_template = v8::FunctionTemplate::New(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // SetPrototype works on an object, not on a template, so the function is instantiated here to
  // get at its prototype object.
  v8::Local<v8::Function> function = emitter_template->GetFunction(context).ToLocalChecked();
  v8::Local<v8::Value> prototype = function->Get(context, gin::StringToSymbol(isolate, "prototype")).ToLocalChecked();
  CHECK(prototype->IsObject());
  // FromMaybe(false) counts a thrown exception as a refusal, so either one stops the process.
  CHECK(prototype.As<v8::Object>()->SetPrototype(context, GetEventEmitterPrototype(isolate)).FromMaybe(false))
      << "the event-emitter prototype refused to be set";
  // Cached only after the link is made, so a cache hit never yields an unlinked template.
  data->SetFunctionTemplate(&kEventEmitterTemplateKey, emitter_template);
  return scope.Escape(emitter_template);
}

v8::Local<v8::Object> GetEventEmitterPrototype(v8::Isolate* isolate) {
  v8::Global<v8::Object>& prototype = IsolateRecord::From(isolate)->event_emitter_prototype();
  CHECK(!prototype.IsEmpty()) << "the event-emitter prototype was never registered";
  return prototype.Get(isolate);
}

void SetEventEmitterPrototype(v8::Isolate* isolate, v8::Local<v8::Object> prototype) {
  v8::Global<v8::Object>& stored = IsolateRecord::From(isolate)->event_emitter_prototype();
  stored.Reset();
  if (!prototype.IsEmpty()) stored.Reset(isolate, prototype);
}

gin::ObjectTemplateBuilder GetEmitterClassTemplateBuilder(v8::Isolate* isolate, const gin::WrapperInfo* info,
                                                          const char* type_name) {
  gin::PerIsolateData* data = IsolateDataOf(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(info);
  if (class_template.IsEmpty()) {
    class_template = v8::FunctionTemplate::New(isolate);
    if (type_name) class_template->SetClassName(gin::StringToSymbol(isolate, type_name));
    // Inherit has to come before the template is first instantiated, so it is done before the
    // template is cached or handed out.
    class_template->Inherit(GetEventEmitterTemplate(isolate));
    data->SetFunctionTemplate(info, class_template);
  }
  // Later calls with the same `info` get a builder over the same instance template; `type_name`
  // names the function only on the first.
  return gin::ObjectTemplateBuilder(isolate, type_name, class_template->InstanceTemplate());
}

}  // namespace binding
