#include "src/binding/script_wrapper_base.h"

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "src/binding/receiver_class_cache.h"

namespace binding {

namespace {

constexpr int kNativeObjectField = 0;

// Marks the wrappers this base binds, so that code that is handed an arbitrary object (destroy.call(x), a
// converter without a class) never takes some other embedder's internal field for one of our objects.
// Scripts cannot see or set private symbols.
v8::Local<v8::Private> WrapperBrand(v8::Isolate* isolate) {
  return v8::Private::ForApi(
      isolate, v8::String::NewFromUtf8Literal(isolate, "kestrane:ScriptWrapperBase", v8::NewStringType::kInternalized));
}

// The engine starts internal fields out as undefined, not as a null pointer: a field that nobody has set yet
// must not be read as a pointer.
void* ReadNativeObjectField(v8::Local<v8::Object> object) {
  if (object->GetInternalField(kNativeObjectField)->IsUndefined()) return nullptr;
  return object->GetAlignedPointerFromInternalField(kNativeObjectField);
}

void* NativeObjectField(v8::Local<v8::Object> object) {
  if (object->InternalFieldCount() != ScriptWrapperBase::kInternalFieldCount) return nullptr;
  return ReadNativeObjectField(object);
}

// A wrapper whose native object is gone reads as destroyed. It keeps its brand, which names no live object.
void ClearNativeObjectField(v8::Local<v8::Object> wrapper) {
  wrapper->SetAlignedPointerInInternalField(kNativeObjectField, nullptr);
}

}  // namespace

ScriptWrapperBase::ScriptWrapperBase() = default;

ScriptWrapperBase::~ScriptWrapperBase() {
  if (link_) link_->OnObjectDeleted(&ClearNativeObjectField);
  link_ = nullptr;
  isolate_ = nullptr;
}

void ScriptWrapperBase::DetachWrapper() {
  if (link_) link_->OnObjectDeleted(&ClearNativeObjectField);
  link_ = nullptr;
}

void ScriptWrapperBase::AttachWrapperFromArgs(CallArguments* args) {
  AttachWrapper(args->isolate(), args->GetReceiver());
}

void ScriptWrapperBase::AttachWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  CHECK(!link_) << "a native object is bound to one wrapper only";
  CHECK_EQ(wrapper->InternalFieldCount(), kInternalFieldCount) << "not made from an own-base instance template";
  CHECK(!NativeObjectField(wrapper)) << "the wrapper already holds a native object";
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";

  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CHECK(!context.IsEmpty()) << "wrappers are bound in the current context";
  CHECK(wrapper->SetPrivate(context, WrapperBrand(isolate), v8::External::New(isolate, this)).FromMaybe(false));
  isolate_ = isolate;
  wrapper->SetAlignedPointerInInternalField(kNativeObjectField, this);
  link_ = new gin::WrapperLink<ScriptWrapperBase>(data, this, wrapper);

  // Inherited members do not count: only an "_init" the wrapper itself carries is called.
  v8::TryCatch ignore_exceptions(isolate);
  v8::Local<v8::String> init_name = gin::StringToSymbol(isolate, "_init");
  v8::Local<v8::Value> init;
  if (wrapper->HasOwnProperty(context, init_name).FromMaybe(false) && wrapper->Get(context, init_name).ToLocal(&init) &&
      init->IsFunction()) {
    (void)init.As<v8::Function>()->Call(context, wrapper, 0, nullptr).IsEmpty();
  }
}

v8::Local<v8::Object> ScriptWrapperBase::GetWrapper() const {
  return link_ ? link_->GetWrapper() : v8::Local<v8::Object>();
}

bool IsWrappedObjectDestroyed(v8::Local<v8::Object> object) {
  return object->InternalFieldCount() == 0 || !ReadNativeObjectField(object);
}

ScriptWrapperBase* UnwrapTrackableObject(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  void* native = NativeObjectField(object);
  if (!native) return nullptr;
  // The field alone proves nothing; the brand must name the same object. A destroyed wrapper keeps its brand
  // but not its field, so it never gets here.
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> brand;
  if (!object->GetPrivate(isolate->GetCurrentContext(), WrapperBrand(isolate)).ToLocal(&brand) ||
      !brand->IsExternal() || brand.As<v8::External>()->Value() != native) {
    return nullptr;
  }
  return static_cast<ScriptWrapperBase*>(native);
}

ScriptWrapperBase* UnwrapScriptWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value, const gin::WrapperInfo* info) {
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  ScriptWrapperBase* object = nullptr;
  return InspectReceiver(isolate, value.As<v8::Object>(), info, &object) == ReceiverState::kLive ? object : nullptr;
}

ReceiverState InspectReceiver(v8::Isolate* isolate, v8::Local<v8::Object> receiver, const gin::WrapperInfo* info,
                              ScriptWrapperBase** out, ReceiverClassCache* cache) {
  const int field_count = receiver->InternalFieldCount();
  if (field_count == 0) return ReceiverState::kDestroyed;
  void* native = ReadNativeObjectField(receiver);
  if (!native) return ReceiverState::kDestroyed;
  if (field_count != ScriptWrapperBase::kInternalFieldCount) return ReceiverState::kOtherClass;
  v8::Local<v8::FunctionTemplate> class_template;
  if (cache) {
    class_template = cache->Get(isolate, info);
  } else if (gin::PerIsolateData* data = gin::PerIsolateData::From(isolate)) {
    class_template = data->GetFunctionTemplate(info);
  }
  // Only the class's constructor makes instances of its template, and only AttachWrapper fills their field.
  if (class_template.IsEmpty() || !class_template->HasInstance(receiver)) return ReceiverState::kOtherClass;
  *out = static_cast<ScriptWrapperBase*>(native);
  return ReceiverState::kLive;
}

}  // namespace binding
