/*
 * Looks up a method by name on a script object and hands it to CallFunctionWithArgs, with false as
 * the answer when there is nothing to call.
 */
#include "src/binding/event_emission.h"

#include "src/binding/current_environment.h"
#include "src/binding/script_function_call.h"

namespace binding {

v8::Local<v8::Value> CallMethodWithArgs(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* method,
                                        v8::Local<v8::Value>* arguments, int argument_count) {
  v8::EscapableHandleScope scope(isolate);
  if (!CurrentEnvironment(isolate)) return v8::False(isolate);
  v8::Local<v8::Context> object_context;
  v8::Local<v8::Value> function;
  // The lookup uses the context the object was created in, which may differ from the current one
  // tested above.
  if (!object->GetCreationContext().ToLocal(&object_context) ||
      !object->Get(object_context, gin::StringToSymbol(isolate, method)).ToLocal(&function) ||
      !function->IsFunction()) {
    return v8::False(isolate);
  }
  return scope.Escape(CallFunctionWithArgs(isolate, object, function.As<v8::Function>(), arguments, argument_count));
}

}  // namespace binding
