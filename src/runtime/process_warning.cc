/*
 * Raises a warning from native code by calling a script-visible method. EmitProcessWarning checks
 * that the given environment is the current one, has GetEmitWarning find the method through the
 * current context's global object, then calls it with three strings. A failed lookup or conversion
 * ends in a quiet return.
 */
#include "src/runtime/process_warning.h"

#include <v8.h>

#include "engine/base/logging.h"
#include "engine/gin/converter.h"
#include "src/binding/current_environment.h"
#include "src/binding/locker.h"
#include "src/binding/microtask_guard.h"

namespace runtime {

namespace {

// The warning method of the context's process object, when it has a callable one of its own.
v8::MaybeLocal<v8::Function> GetEmitWarning(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::Local<v8::Value> process;
  if (!context->Global()->Get(context, gin::StringToSymbol(isolate, "process")).ToLocal(&process) ||
      !process->IsObject()) {
    return {};
  }
  v8::Local<v8::String> name = gin::StringToSymbol(isolate, "emitWarning");
  v8::Local<v8::Value> method;
  // An inherited method does not count. A check that throws yields Nothing, which FromMaybe turns
  // into absent.
  if (!process.As<v8::Object>()->HasOwnProperty(context, name).FromMaybe(false) ||
      !process.As<v8::Object>()->Get(context, name).ToLocal(&method) || !method->IsFunction()) {
    return {};
  }
  return method.As<v8::Function>();
}

}  // namespace

void EmitProcessWarning(node::Environment* environment, std::string_view message, std::string_view type) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  // The lookup starts from the current context, so with a different environment the warning would
  // reach the wrong process object.
  if (!environment || !isolate || binding::CurrentEnvironment(isolate) != environment) {
    DCHECK(false) << "process warnings are emitted from inside their environment's context";
    return;
  }
  binding::Locker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  // Neither looking the method up (a getter may throw) nor the method itself may leave an exception behind.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> emit_warning;
  if (!GetEmitWarning(isolate, isolate->GetCurrentContext()).ToLocal(&emit_warning)) return;
  // The method may have been created in a context other than the current one; its own context is
  // entered for the call and supplies the microtask queue.
  v8::Local<v8::Context> context;
  if (!emit_warning->GetCreationContext().ToLocal(&context)) return;
  binding::MicrotaskGuard microtasks(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/true,
                                     v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> arguments[] = {gin::StringToV8(isolate, message), gin::StringToV8(isolate, type),
                                      v8::String::Empty(isolate)};
  // Call must not be given an empty handle, so a failed conversion drops the warning.
  for (v8::Local<v8::Value> argument : arguments) {
    if (argument.IsEmpty()) return;
  }
  (void)emit_warning->Call(context, emit_warning, 3, arguments).IsEmpty();
}

}  // namespace runtime
