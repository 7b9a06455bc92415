/*
 * Ties a heap-allocated holder's life to a weak V8 external that points back to it. Deletion comes
 * either through the two weak passes or through the two isolate disposal notifications.
 */
#include "src/binding/function_data_holder.h"

#include "engine/base/logging.h"

namespace binding {

FunctionDataHolderBase::FunctionDataHolderBase(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
  CHECK(!data->disposing()) << "a bound member made while its isolate is being torn down";
  handle_.Reset(isolate, v8::External::New(isolate, this));
  handle_.SetWeak(this, &OnFirstWeakPass, v8::WeakCallbackType::kParameter);
  data->AddDisposeObserver(this);
}

// The observer base unregisters itself when the holder dies before the isolate does.
FunctionDataHolderBase::~FunctionDataHolderBase() { handle_.Reset(); }

v8::Local<v8::External> FunctionDataHolderBase::GetHandle(v8::Isolate* isolate) const { return handle_.Get(isolate); }

void FunctionDataHolderBase::OnFirstWeakPass(const v8::WeakCallbackInfo<FunctionDataHolderBase>& info) {
  // V8 requires the first pass to reset the handle and allows little else there, so the deletion
  // waits for the second.
  info.GetParameter()->handle_.Reset();
  info.SetSecondPassCallback(&OnSecondWeakPass);
}

void FunctionDataHolderBase::OnSecondWeakPass(const v8::WeakCallbackInfo<FunctionDataHolderBase>& info) {
  delete info.GetParameter();
}

void FunctionDataHolderBase::OnIsolateWillBeDisposed() {
  // Handles must go while the isolate still exists; the holder itself stays until
  // OnIsolateDisposed, whose destructor then finds handle_ already empty.
  ReleaseHandles();
  handle_.Reset();
}

void FunctionDataHolderBase::OnIsolateDisposed() { delete this; }

}  // namespace binding
