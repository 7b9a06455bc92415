#include "engine/gin/wrappable.h"

#include "engine/base/logging.h"
#include "engine/gin/per_isolate_data.h"

namespace gin {

// The tie between a native object and its wrapper, kept apart from the object because the engine's second
// weak pass may still be due after the object has gone (deleted early, or at teardown). The link lives until
// the object is gone and no weak pass is due any more; at the latest until the isolate has been disposed.
class WrappableBase::WrapperLink final : public PerIsolateData::DisposeObserver {
 public:
  WrapperLink(PerIsolateData* data, WrappableBase* object, v8::Local<v8::Object> wrapper)
      : isolate_(data->isolate()), object_(object), wrapper_(isolate_, wrapper) {
    wrapper_.SetWeak(this, &OnFirstWeakPass, v8::WeakCallbackType::kParameter);
    data->AddDisposeObserver(this);
  }

  v8::Isolate* isolate() const { return isolate_; }
  v8::MaybeLocal<v8::Object> GetWrapper() const {
    if (wrapper_.IsEmpty()) return {};
    return wrapper_.Get(isolate_);
  }

  // From the object's destructor. The wrapper, if still alive, is left as a plain object.
  void OnObjectDeleted() {
    object_ = nullptr;
    if (!wrapper_.IsEmpty()) {
      v8::HandleScope scope(isolate_);
      v8::Local<v8::Object> wrapper = wrapper_.Get(isolate_);
      wrapper->SetAlignedPointerInInternalField(kNativeObjectField, nullptr);
      wrapper->SetAlignedPointerInInternalField(kWrapperInfoField, nullptr);
      wrapper_.ClearWeak();
      wrapper_.Reset();
    }
    if (!second_pass_due_) delete this;
  }

 private:
  ~WrapperLink() override = default;

  static void OnFirstWeakPass(const v8::WeakCallbackInfo<WrapperLink>& info) {
    WrapperLink* link = info.GetParameter();
    link->wrapper_.Reset();
    link->second_pass_due_ = true;
    info.SetSecondPassCallback(&OnSecondWeakPass);
  }

  static void OnSecondWeakPass(const v8::WeakCallbackInfo<WrapperLink>& info) {
    WrapperLink* link = info.GetParameter();
    link->second_pass_due_ = false;
    if (WrappableBase* object = link->object_) {
      delete object;  // its destructor releases the link
    } else {
      delete link;
    }
  }

  void OnIsolateWillBeDisposed() override {
    // The isolate still works, so the object's destructor may use it. This may delete the link itself.
    if (WrappableBase* object = object_) delete object;
  }

  void OnIsolateDisposed() override {
    // Only links whose second weak pass never came get here; the engine drops such passes with the isolate.
    CHECK(!object_) << "an object was wrapped while its isolate was being torn down";
    delete this;
  }

  v8::Isolate* const isolate_;
  WrappableBase* object_;
  v8::Global<v8::Object> wrapper_;
  bool second_pass_due_ = false;
};

WrappableBase::WrappableBase() = default;

WrappableBase::~WrappableBase() {
  if (link_) link_->OnObjectDeleted();
}

ObjectTemplateBuilder WrappableBase::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return ObjectTemplateBuilder(isolate, GetTypeName());
}

const char* WrappableBase::GetTypeName() { return nullptr; }

v8::MaybeLocal<v8::Object> WrappableBase::GetOrCreateWrapper(v8::Isolate* isolate, const WrapperInfo* info) {
  CHECK(info);
  if (link_) {
    CHECK_EQ(link_->isolate(), isolate) << "an object is wrapped in one isolate only";
    return link_->GetWrapper();
  }
  PerIsolateData* data = PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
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
  if (!object_template->NewInstance(context).ToLocal(&wrapper)) return {};
  wrapper->SetAlignedPointerInInternalField(kNativeObjectField, this);
  wrapper->SetAlignedPointerInInternalField(kWrapperInfoField, const_cast<WrapperInfo*>(info));
  link_ = new WrapperLink(data, this, wrapper);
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
  return static_cast<WrappableBase*>(object->GetAlignedPointerFromInternalField(kNativeObjectField));
}

}  // namespace gin
