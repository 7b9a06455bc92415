#pragma once

// The hooks the script engine calls on the process isolate. Each decides between the script runtime (for the
// contexts of a script-runtime environment) and the browser engine (for page contexts in renderers).

#include <v8.h>

namespace runtime {

// The isolated world of renderer pages that belongs to the script runtime.
inline constexpr int kScriptRuntimeWorldId = 999;

// True for a context of a script-runtime environment (an environment is still attached to it).
bool IsScriptRuntimeContext(v8::Local<v8::Context> context);

// A fatal engine error: logged, recorded as the crash keys "fatal-script-error-reason" (the message) and
// "fatal-script-error-call-at" (the location), then the process ends with an access fault, which the crash
// reporter records.
[[noreturn]] void OnFatalScriptError(const char* location, const char* message);

// Whether WebAssembly may be compiled in `context`.
bool CheckCodeGeneration(v8::Local<v8::Context> context, v8::Local<v8::String> source);

// Whether code may be generated from strings (eval, new Function) in `context`.
v8::ModifyCodeGenerationFromStringsResult CheckStringCodeGeneration(v8::Local<v8::Context> context,
                                                                    v8::Local<v8::Value> source, bool is_code_like);

// Error-message listener of renderers and private-loop environments: after an uncaught error, unwinds the
// environment's asynchronous-context stack so that later callbacks do not run in the failed one's context.
void OnScriptErrorMessage(v8::Local<v8::Message> message, v8::Local<v8::Value> data);

// The two module hooks: dynamic import() and import.meta.
v8::MaybeLocal<v8::Promise> DispatchModuleImport(v8::Local<v8::Context> context,
                                                 v8::Local<v8::Data> host_defined_options,
                                                 v8::Local<v8::Value> resource_name, v8::Local<v8::String> specifier,
                                                 v8::Local<v8::FixedArray> import_assertions);
void DispatchModuleMetaSetup(v8::Local<v8::Context> context, v8::Local<v8::Module> module, v8::Local<v8::Object> meta);

}  // namespace runtime
