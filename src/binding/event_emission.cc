#include "src/binding/event_emission.h"

#include <node.h>

#include "src/binding/current_environment.h"
#include "src/binding/microtask_guard.h"

namespace binding {

v8::Local<v8::Value> CallMethodWithArgs(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* method,
                                        v8::Local<v8::Value>* arguments, int argument_count) {
  v8::EscapableHandleScope scope(isolate);
  if (!CurrentEnvironment(isolate)) return v8::False(isolate);
  // The runtime finds its environment through the receiver's own context too, and stops the process when
  // that context is not one of its own (an object made in a bare context).
  v8::Local<v8::Context> object_context;
  if (!object->GetCreationContext().ToLocal(&object_context) || !node::GetCurrentEnvironment(object_context)) {
    return v8::False(isolate);
  }
  node::CallbackScope callback_scope(isolate, v8::Object::New(isolate), {0, 0});
  MicrotaskGuard microtasks(isolate, object_context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
                            v8::MicrotasksScope::kRunMicrotasks);
  v8::Local<v8::Value> result;
  if (!node::MakeCallback(isolate, object, method, argument_count, arguments, {0, 0}).ToLocal(&result)) {
    return v8::False(isolate);
  }
  return scope.Escape(result);
}

}  // namespace binding
