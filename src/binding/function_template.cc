#include "src/binding/function_template.h"

#include "src/binding/process_policy.h"

namespace binding::internal {

v8::MicrotaskQueue* MicrotaskQueueOf(v8::Isolate* isolate, v8::Local<v8::Object> holder) {
  // With explicit microtasks the guard opens no engine scope and never looks at the queue; finding the
  // receiver's creation context is a walk that every call would pay for nothing.
  if (GetProcessPolicy().explicit_microtasks) return nullptr;
  v8::Local<v8::Context> context;
  if (!holder->GetCreationContext().ToLocal(&context)) context = isolate->GetCurrentContext();
  return context->GetMicrotaskQueue();
}

}  // namespace binding::internal
