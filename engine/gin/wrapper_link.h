#pragma once

// The tie between a native object and its script object (its wrapper), shared by every wrapper base that keeps
// its state in gin::PerIsolateData: this library's wrappable base and the runtime's own base.
//
// The wrapper owns the native object through the link. When the wrapper has been collected, the engine's first
// weak pass drops the handle and asks for a second pass, which deletes the object; by then the engine allows
// calls into the isolate again, so the object's destructor may use it. When the isolate is about to be disposed,
// every object still linked is deleted, so that no native object outlives its isolate. The object may also be
// deleted first (by native code, or by a script through a base's own means): its destructor tells the link,
// which leaves a still-living wrapper behind as a plain object that no longer leads to it.
//
// The link is kept apart from the object because the second weak pass may still be due after the object has
// gone, and that pass must then find something alive to look at. It deletes itself once the object is gone and
// no pass is due any more, at the latest when the isolate has been disposed.
//
//   // Binding, once the wrapper's internal fields lead to the object:
//   link_ = new gin::WrapperLink<Base>(gin::PerIsolateData::From(isolate), this, wrapper);
//   // In the base's destructor; the function clears the fields the base filled:
//   if (link_) link_->OnObjectDeleted(&ClearNativeFields);
//
// `Object` is the base class; its objects are deleted through its virtual destructor. Main thread of the
// isolate only, like every handle.

#include <v8.h>

#include <type_traits>

#include "engine/base/logging.h"
#include "engine/gin/per_isolate_data.h"

namespace gin {

template <typename Object>
class WrapperLink final : public PerIsolateData::DisposeObserver {
 public:
  // Clears the internal fields of a wrapper that outlives its native object.
  using ClearNativeFields = void (*)(v8::Local<v8::Object> wrapper);

  WrapperLink(PerIsolateData* data, Object* object, v8::Local<v8::Object> wrapper)
      : isolate_(data->isolate()), object_(object), wrapper_(isolate_, wrapper) {
    static_assert(std::has_virtual_destructor_v<Object>, "the link deletes objects of derived classes through Object");
    wrapper_.SetWeak(this, &OnFirstWeakPass, v8::WeakCallbackType::kParameter);
    data->AddDisposeObserver(this);
  }

  WrapperLink(const WrapperLink&) = delete;
  WrapperLink& operator=(const WrapperLink&) = delete;

  v8::Isolate* isolate() const { return isolate_; }

  // Empty once the wrapper has been collected.
  v8::Local<v8::Object> GetWrapper() const {
    if (wrapper_.IsEmpty()) return {};
    return wrapper_.Get(isolate_);
  }

  // From the object's destructor; the link may be gone when this returns.
  void OnObjectDeleted(ClearNativeFields clear_native_fields) {
    object_ = nullptr;
    if (!wrapper_.IsEmpty()) {
      v8::HandleScope scope(isolate_);
      clear_native_fields(wrapper_.Get(isolate_));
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
    if (Object* object = link->object_) {
      delete object;  // its destructor releases the link
    } else {
      delete link;
    }
  }

  void OnIsolateWillBeDisposed() override {
    // The isolate still works, so the object's destructor may use it. This may delete the link itself.
    if (Object* object = object_) delete object;
  }

  void OnIsolateDisposed() override {
    // Only links whose second weak pass never came get here; the engine drops such passes with the isolate. An
    // object still linked now was bound after the teardown had begun, and its destructor would find no link.
    CHECK(!object_) << "an object was wrapped while its isolate was being torn down";
    delete this;
  }

  v8::Isolate* const isolate_;
  Object* object_;
  v8::Global<v8::Object> wrapper_;
  bool second_pass_due_ = false;
};

}  // namespace gin
