/*
 * Raises receiver errors and manages the lifetime of the heap-allocated holders behind bound
 * functions. A holder owns itself: it is deleted either by the garbage collector's two weak passes
 * over its external, or by the isolate's disposal notifications.
 */
#include "engine/gin/function_template.h"

#include <string>

#include "engine/gin/errors.h"

namespace gin {

void ThrowReceiverError(v8::Isolate* isolate, const char* type_name) {
  std::string message = "Illegal invocation";
  if (type_name) message += std::string(": the receiver is not a ") + type_name;
  ThrowTypeError(isolate, message);
}

CallbackHolderBase::CallbackHolderBase(v8::Isolate* isolate) {
  PerIsolateData* data = PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
  CHECK(!data->disposing()) << "a bound function made while its isolate is being torn down";
  handle_.Reset(isolate, v8::External::New(isolate, this));
  // Weak, so the holder does not keep its own external alive; kParameter hands the callbacks this
  // pointer rather than the object's internal fields.
  handle_.SetWeak(this, &OnFirstWeakPass, v8::WeakCallbackType::kParameter);
  data->AddDisposeObserver(this);
}

CallbackHolderBase::~CallbackHolderBase() {
  // Both ways here (second weak pass, isolate disposed) have already let go of the handle.
  DCHECK(handle_.IsEmpty());
}

v8::Local<v8::External> CallbackHolderBase::GetHandle(v8::Isolate* isolate) { return handle_.Get(isolate); }

void CallbackHolderBase::OnFirstWeakPass(const v8::WeakCallbackInfo<CallbackHolderBase>& info) {
  // V8 requires the first pass to reset the handle and do little else, so deletion waits for the
  // second.
  info.GetParameter()->handle_.Reset();
  info.SetSecondPassCallback(&OnSecondWeakPass);
}

void CallbackHolderBase::OnSecondWeakPass(const v8::WeakCallbackInfo<CallbackHolderBase>& info) {
  delete info.GetParameter();
}

// The handle must go while the isolate still exists; the holder itself stays until
// OnIsolateDisposed.
void CallbackHolderBase::OnIsolateWillBeDisposed() { handle_.Reset(); }

void CallbackHolderBase::OnIsolateDisposed() { delete this; }

}  // namespace gin
