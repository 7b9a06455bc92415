/*
 * Lets a script object carry a frame as two numbers until somebody reads the property.
 * SetLazyFrameProperty packs the ids into an identifier object and attaches it as the property's
 * data; the first read runs ResolveLazyFrameProperty, which unpacks the ids and asks the installed
 * resolver. The resolver is shared by the whole process and looked up at read time, so it may be
 * installed after properties are defined.
 */
#include "src/binding/lazy_frame_property.h"

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrapper_info.h"

namespace binding {
namespace {

constexpr int kProcessIdField = 0;
constexpr int kRoutingIdField = 1;
constexpr int kFieldCount = 2;

// The key of the frame identifier's template in the isolate's template cache.
gin::WrapperInfo g_frame_identifier_key;

FrameObjectResolver g_resolver = nullptr;

// Made once per isolate and then taken from its cache, because a template must not be used in
// another isolate. The address of g_frame_identifier_key is the cache key.
v8::Local<v8::ObjectTemplate> FrameIdentifierTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::ObjectTemplate> cached = data->GetObjectTemplate(&g_frame_identifier_key);
  if (!cached.IsEmpty()) return cached;
  v8::Local<v8::ObjectTemplate> made = v8::ObjectTemplate::New(isolate);
  made->SetInternalFieldCount(kFieldCount);
  data->SetObjectTemplate(&g_frame_identifier_key, made);
  return made;
}

// V8 puts the returned value in place of the lazy property, so this runs once per property. A null
// is kept as well: installing a resolver after that read does not change the answer.
void ResolveLazyFrameProperty(v8::Local<v8::Name> /*name*/, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  FrameRoutingId frame;
  if (!g_resolver || !ReadFrameIdentifier(isolate, info.Data(), &frame)) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> object = g_resolver(isolate, frame);
  if (object.IsEmpty()) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(object);
  }
}

}  // namespace

void SetFrameObjectResolver(FrameObjectResolver resolver) { g_resolver = resolver; }

v8::MaybeLocal<v8::Object> CreateFrameIdentifier(v8::Isolate* isolate, FrameRoutingId frame) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> identifier;
  if (!FrameIdentifierTemplate(isolate)->NewInstance(isolate->GetCurrentContext()).ToLocal(&identifier)) return {};
  identifier->SetInternalField(kProcessIdField, v8::Number::New(isolate, frame.process_id));
  identifier->SetInternalField(kRoutingIdField, v8::Number::New(isolate, frame.routing_id));
  return scope.Escape(identifier);
}

bool ReadFrameIdentifier(v8::Isolate* isolate, v8::Local<v8::Value> value, FrameRoutingId* out) {
  if (!value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // An internal field may be read only at an index below the count, so the count is tested first.
  // An ordinary script object has no internal fields and stops here.
  if (object->InternalFieldCount() != kFieldCount) return false;
  v8::Local<v8::Value> process_value = object->GetInternalField(kProcessIdField);
  v8::Local<v8::Value> routing_value = object->GetInternalField(kRoutingIdField);
  if (!process_value->IsNumber() || !routing_value->IsNumber()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Both fields are known to hold numbers by now, so the conversion runs no script and cannot
  // throw, which FromJust relies on. *out is written only after every check has passed.
  out->process_id = process_value->Int32Value(context).FromJust();
  out->routing_id = routing_value->Int32Value(context).FromJust();
  return true;
}

void SetLazyFrameProperty(Dictionary& dictionary, const char* name, FrameRoutingId frame,
                          v8::PropertyAttribute attributes) {
  v8::Isolate* isolate = dictionary.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> identifier;
  // Either step can fail; a definition that throws gives an empty Maybe, which counts as false.
  bool defined = CreateFrameIdentifier(isolate, frame).ToLocal(&identifier) &&
                 dictionary.GetHandle()
                     ->SetLazyDataProperty(context, gin::StringToSymbol(isolate, name), &ResolveLazyFrameProperty,
                                           identifier, attributes)
                     .FromMaybe(false);
  // An isolate that is being terminated refuses new objects: nothing is broken then, and nothing will read it.
  if (!defined && isolate->IsExecutionTerminating()) return;
  CHECK(defined) << "the lazy frame property could not be defined";
}

}  // namespace binding
