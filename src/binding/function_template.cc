/*
 * Helpers of the bound-member call path that depend on no signature, so they need not be
 * templates.
 */
#include "src/binding/function_template.h"

namespace binding::internal {

v8::MicrotaskQueue* MicrotaskQueueOf(v8::Isolate* isolate, v8::Local<v8::Object> holder) {
  v8::Local<v8::Context> context;
  // Reached when the holder reports no creation context.
  if (!holder->GetCreationContext().ToLocal(&context)) context = isolate->GetCurrentContext();
  return context->GetMicrotaskQueue();
}

void CallOfMemberWithoutHolder(const v8::FunctionCallbackInfo<v8::Value>& /*info*/) {
  LOG(FATAL) << "a bound member without its callback holder";
}

}  // namespace binding::internal
