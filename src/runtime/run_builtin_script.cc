/*
 * Looks up a built-in script by id, compiles it into a function through the current thread's
 * compiler and calls it. Failures in either step end in one shared logging block and an empty
 * result.
 */
#include "src/runtime/run_builtin_script.h"

#include <string>

#include "engine/base/logging.h"
#include "src/runtime/builtin_script_compiler.h"
#include "src/runtime/builtin_scripts.h"

namespace runtime {

namespace {

constexpr char kBuiltinScriptFailed[] = "Uncaught exception in the built-in script ";
constexpr char kNoErrorMessage[] = "no error message";
constexpr char kExecutionTerminated[] = "script execution has been terminated";

}  // namespace

v8::MaybeLocal<v8::Value> RunBuiltinScript(v8::Local<v8::Context> context, std::string_view id,
                                           const std::vector<v8::Local<v8::String>>& parameters,
                                           const std::vector<v8::Local<v8::Value>>& arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  // Covers both compiling and calling; the exception is not rethrown, so callers learn of it only
  // from the empty result.
  v8::TryCatch try_catch(isolate);

  const BuiltinScript* script = FindBuiltinScript(id);
  if (!script) {
    LOG(ERROR) << "No built-in script " << id;
    return {};
  }
  v8::Local<v8::Value> result;
  v8::Local<v8::Function> function;
  if (BuiltinScriptCompiler::ForCurrentThread().Compile(context, *script, parameters).ToLocal(&function)) {
    // Call() takes a pointer to non-const handles, which the const `arguments` cannot give.
    std::vector<v8::Local<v8::Value>> call_arguments = arguments;
    if (function->Call(context, v8::Undefined(isolate), static_cast<int>(call_arguments.size()), call_arguments.data())
            .ToLocal(&result)) {
      // The handle belongs to this function's scope and would die with it unless escaped.
      return scope.Escape(result);
    }
  }
  if (try_catch.HasCaught() || try_catch.HasTerminated()) {
    std::string error = kNoErrorMessage;
    v8::Local<v8::Message> message = try_catch.Message();
    if (!message.IsEmpty()) {
      v8::String::Utf8Value text(isolate, message->Get());
      // A failed conversion leaves *text null, and the default wording then stays.
      if (*text) error.assign(*text, text.length());
    } else if (try_catch.HasTerminated()) {
      error = kExecutionTerminated;
    }
    LOG(ERROR) << kBuiltinScriptFailed << id << ": " << error;
  }
  return {};
}

}  // namespace runtime
