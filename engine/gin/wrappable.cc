/*
 * Binds a native object to a script object and finds the native object again from a script value.
 * GetOrCreateWrapper stores the object and its WrapperInfo in internal fields, then passes
 * ownership to a WrapperLink. UnwrapWrappable checks those fields before returning the pointer,
 * and the destructor unties the pair.
 */
#include "engine/gin/wrappable.h"

#include "engine/base/logging.h"
#include "engine/gin/per_isolate_data.h"

namespace gin {

namespace {

// A wrapper whose native object is gone no longer unwraps as any class.
void ClearNativeFields(v8::Local<v8::Object> wrapper) {
  wrapper->SetAlignedPointerInInternalField(kNativeObjectField, nullptr);
  wrapper->SetAlignedPointerInInternalField(kWrapperInfoField, nullptr);
}

}  // namespace

WrappableBase::WrappableBase() = default;

WrappableBase::~WrappableBase() {
  // The link may delete itself during this call, so link_ must not be used afterwards.
  if (link_) link_->OnObjectDeleted(&ClearNativeFields);
}

ObjectTemplateBuilder WrappableBase::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return ObjectTemplateBuilder(isolate, GetTypeName());
}

const char* WrappableBase::GetTypeName() { return nullptr; }

v8::MaybeLocal<v8::Object> WrappableBase::GetOrCreateWrapper(v8::Isolate* isolate, const WrapperInfo* info) {
  CHECK(info);
  if (link_) {
    CHECK_EQ(link_->isolate(), isolate) << "an object is wrapped in one isolate only";
    // link_ stays set after the wrapper is collected, so this returns empty instead of making a
    // second wrapper.
    return link_->GetWrapper();
  }
  PerIsolateData* data = PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
  // A link made now could miss the first teardown notice, leaving its object undeleted and failing
  // the check in OnIsolateDisposed.
  if (data->disposing()) return {};

  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CHECK(!context.IsEmpty()) << "wrappers are made in the current context";
  v8::Local<v8::ObjectTemplate> object_template = data->GetObjectTemplate(info);
  if (object_template.IsEmpty()) {
    object_template = GetObjectTemplateBuilder(isolate).Build();
    data->SetObjectTemplate(info, object_template);
  }
  CHECK_GE(object_template->InternalFieldCount(), kNumberOfWrapperFields);

  v8::Local<v8::Object> wrapper;
  // Failure here leaves link_ null, so ownership is unchanged and a later call can try again.
  if (!object_template->NewInstance(context).ToLocal(&wrapper)) return {};
  wrapper->SetAlignedPointerInInternalField(kNativeObjectField, this);
  wrapper->SetAlignedPointerInInternalField(kWrapperInfoField, const_cast<WrapperInfo*>(info));
  // The link registers with `data` and manages its own lifetime, hence no matching delete here.
  link_ = new WrapperLink<WrappableBase>(data, this, wrapper);
  return scope.Escape(wrapper);
}

WrappableBase* UnwrapWrappable(v8::Local<v8::Value> value, const WrapperInfo* info) {
  if (value.IsEmpty() || !value->IsObject()) return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // Comparing the address first means nothing is read through a pointer another embedder stored.
  if (object->InternalFieldCount() < kNumberOfWrapperFields ||
      object->GetAlignedPointerFromInternalField(kWrapperInfoField) != info) {
    return nullptr;
  }
  DCHECK(info->embedder == Embedder::kGin);
  // The field was filled from a WrappableBase pointer, so this cast restores exactly that type.
  return static_cast<WrappableBase*>(object->GetAlignedPointerFromInternalField(kNativeObjectField));
}

}  // namespace gin
