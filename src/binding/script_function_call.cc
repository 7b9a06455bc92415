/*
 * Both ways into script here answer failure with a plain false instead of an empty handle. A
 * function call runs as a callback of the script runtime, after the current context and the
 * receiver's have been checked for an environment. The listener question is an ordinary method
 * call whose errors are dropped.
 */
#include "src/binding/script_function_call.h"

#include <node.h>

#include "engine/gin/converter.h"
#include "src/binding/current_environment.h"
#include "src/binding/microtask_guard.h"

namespace binding {

v8::Local<v8::Value> CallFunctionWithArgs(v8::Isolate* isolate, v8::Local<v8::Object> receiver,
                                          v8::Local<v8::Function> function, v8::Local<v8::Value>* arguments,
                                          int argument_count) {
  v8::EscapableHandleScope scope(isolate);
  // False is a permanent value of the engine, not a handle of this scope, so it may be returned
  // without Escape; the call's result may not.
  if (!CurrentEnvironment(isolate)) return v8::False(isolate);
  // The runtime stops the process for a receiver whose context is not one of its own.
  v8::Local<v8::Context> receiver_context;
  if (!receiver->GetCreationContext().ToLocal(&receiver_context) || !node::GetCurrentEnvironment(receiver_context)) {
    return v8::False(isolate);
  }
  // With this scope open, MakeCallback runs nested and gives an empty result for a throw; as the
  // outermost callback it would give undefined.
  node::CallbackScope callback_scope(isolate, v8::Object::New(isolate), {0, 0});
  MicrotaskGuard microtasks(isolate, receiver_context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
                            v8::MicrotasksScope::kRunMicrotasks);
  v8::Local<v8::Value> result;
  if (!node::MakeCallback(isolate, receiver, function, argument_count, arguments, {0, 0}).ToLocal(&result)) {
    return v8::False(isolate);
  }
  return scope.Escape(result);
}

bool HasEventListeners(v8::Isolate* isolate, v8::Local<v8::Object> emitter, std::string_view name) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!emitter->GetCreationContext().ToLocal(&context)) return false;
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> count_method;
  if (!emitter->Get(context, gin::StringToSymbol(isolate, "listenerCount")).ToLocal(&count_method) ||
      !count_method->IsFunction()) {
    return false;
  }
  v8::Local<v8::Value> event_name = gin::StringToV8(isolate, name);
  v8::Local<v8::Value> count;
  if (!count_method.As<v8::Function>()->Call(context, emitter, 1, &event_name).ToLocal(&count)) return false;
  // NaN and values that are not numbers count as no listeners.
  return count->IsNumber() && count.As<v8::Number>()->Value() > 0;
}

}  // namespace binding
