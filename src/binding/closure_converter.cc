/*
 * Turns script functions into native callbacks. Converter::FromScript binds the isolate and a
 * counted holder of the function into a closure; running the closure goes through RunFunction to
 * RunScriptFunction, which enters the isolate and the function's context, builds the arguments and
 * makes the call.
 */
#include "src/binding/closure_converter.h"

#include <node.h>

#include "engine/base/functional/bind.h"
#include "src/binding/locker.h"
#include "src/binding/microtask_guard.h"
#include "src/binding/ref_counted_persistent.h"

namespace binding {

void RunScriptFunction(v8::Isolate* isolate, const scoped_refptr<RefCountedPersistent<v8::Function>>& holder,
                       const std::function<std::vector<v8::Local<v8::Value>>()>& make_arguments,
                       const std::function<void(v8::Local<v8::Value> result)>& read_result) {
  // The lock comes first, since the handle scope and every handle after it need the isolate held
  // by this thread.
  Locker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Function> function = holder->GetHandle(isolate);
  // This and the other early returns also skip `read_result`, so an empty result there means that
  // the call threw, not that no call was made.
  if (function.IsEmpty()) return;
  v8::Local<v8::Context> context;
  if (!function->GetCreationContext().ToLocal(&context)) return;
  // Declared before the context scope and so destroyed after it: the context has been left when
  // the guard ends.
  MicrotaskGuard microtasks(isolate, context->GetMicrotaskQueue(), /*skip_checkpoint=*/false,
                            v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> arguments = make_arguments();
  for (v8::Local<v8::Value> argument : arguments) {
    if (argument.IsEmpty()) return;
  }
  const int count = static_cast<int>(arguments.size());
  v8::MaybeLocal<v8::Value> result;
  if (node::GetCurrentEnvironment(context)) {
    // The script runtime's own call: its ticks run afterwards and an exception reaches its uncaught handling.
    node::CallbackScope callback_scope(isolate, v8::Object::New(isolate), {0, 0});
    result = node::MakeCallback(isolate, function, function, count, arguments.data(), {0, 0});
  } else {
    // Outside the script runtime there is no one to report an exception to.
    v8::TryCatch try_catch(isolate);
    result = function->Call(context, function, count, arguments.data());
  }
  // The default `read_result` is an empty std::function, and calling that would throw. By now the
  // callback scope above has closed.
  if (read_result) read_result(result.FromMaybe(v8::Local<v8::Value>()));
}

namespace {

void RunFunction(v8::Isolate* isolate, const scoped_refptr<RefCountedPersistent<v8::Function>>& holder) {
  RunScriptFunction(isolate, holder, [] { return std::vector<v8::Local<v8::Value>>(); });
}

}  // namespace

bool Converter<base::RepeatingClosure>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                   base::RepeatingClosure* out) {
  if (value.IsEmpty() || !value->IsFunction()) return false;
  *out = base::BindRepeating(&RunFunction, isolate,
                             RefCountedPersistent<v8::Function>::Create(isolate, value.As<v8::Function>()));
  return true;
}

}  // namespace binding
