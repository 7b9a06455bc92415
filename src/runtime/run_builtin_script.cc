#include "src/runtime/run_builtin_script.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/logging.h"
#include "src/runtime/builtin_scripts.h"

namespace runtime {

namespace {

constexpr char kBuiltinScriptFailed[] = "Uncaught exception in the built-in script ";
constexpr char kNoErrorMessage[] = "no error message";
constexpr char kExecutionTerminated[] = "script execution has been terminated";

// Compiles the built-in scripts for one thread's isolates. The first compilation of a script leaves its code
// cache here, so that later contexts (every page context of a renderer runs the same scripts) skip parsing.
// Cached code belongs to no isolate: it is bytes that the engine checks against the source before use.
class BuiltinScriptLoader {
 public:
  v8::MaybeLocal<v8::Function> CompileFunction(v8::Local<v8::Context> context, const BuiltinScript& script,
                                               const std::vector<v8::Local<v8::String>>& parameters) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::String> text;
    v8::Local<v8::String> name;
    if (!v8::String::NewFromUtf8(isolate, script.source.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(script.source.size()))
             .ToLocal(&text) ||
        !v8::String::NewFromUtf8(isolate, script.id.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(script.id.size()))
             .ToLocal(&name)) {
      return {};
    }
    v8::ScriptOrigin origin(isolate, name);
    std::string& cache = code_caches_[std::make_pair(std::string(script.id), parameters.size())];
    v8::ScriptCompiler::CompileOptions options = v8::ScriptCompiler::kNoCompileOptions;
    v8::ScriptCompiler::CachedData* cached_data = nullptr;
    if (!cache.empty()) {
      // The source owns the cached-data record; the bytes stay ours.
      cached_data = new v8::ScriptCompiler::CachedData(reinterpret_cast<const uint8_t*>(cache.data()),
                                                       static_cast<int>(cache.size()),
                                                       v8::ScriptCompiler::CachedData::BufferNotOwned);
      options = v8::ScriptCompiler::kConsumeCodeCache;
    }
    v8::ScriptCompiler::Source source(text, origin, cached_data);
    std::vector<v8::Local<v8::String>> names = parameters;
    v8::Local<v8::Function> function;
    if (!v8::ScriptCompiler::CompileFunction(context, &source, names.size(), names.data(), 0, nullptr, options)
             .ToLocal(&function)) {
      return {};
    }
    if (cache.empty() || (source.GetCachedData() && source.GetCachedData()->rejected)) {
      std::unique_ptr<v8::ScriptCompiler::CachedData> created(v8::ScriptCompiler::CreateCodeCacheForFunction(function));
      if (created && created->length > 0) {
        cache.assign(reinterpret_cast<const char*>(created->data), created->length);
      }
    }
    return function;
  }

 private:
  // Keyed by script and parameter count: a function's code depends on its parameter list.
  std::map<std::pair<std::string, size_t>, std::string> code_caches_;
};

BuiltinScriptLoader& LoaderForCurrentThread() {
  thread_local std::unique_ptr<BuiltinScriptLoader> loader;
  if (!loader) loader = std::make_unique<BuiltinScriptLoader>();
  return *loader;
}

}  // namespace

v8::MaybeLocal<v8::Value> RunBuiltinScript(v8::Local<v8::Context> context, std::string_view id,
                                           const std::vector<v8::Local<v8::String>>& parameters,
                                           const std::vector<v8::Local<v8::Value>>& arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::TryCatch try_catch(isolate);
  BuiltinScriptLoader& loader = LoaderForCurrentThread();

  const BuiltinScript* script = FindBuiltinScript(id);
  if (!script) {
    LOG(ERROR) << "No built-in script " << id;
    return {};
  }
  v8::Local<v8::Value> result;
  v8::Local<v8::Function> function;
  if (loader.CompileFunction(context, *script, parameters).ToLocal(&function)) {
    std::vector<v8::Local<v8::Value>> call_arguments = arguments;
    if (function->Call(context, v8::Undefined(isolate), static_cast<int>(call_arguments.size()), call_arguments.data())
            .ToLocal(&result)) {
      return scope.Escape(result);
    }
  }
  if (try_catch.HasCaught() || try_catch.HasTerminated()) {
    std::string error = kNoErrorMessage;
    v8::Local<v8::Message> message = try_catch.Message();
    if (!message.IsEmpty()) {
      v8::String::Utf8Value text(isolate, message->Get());
      if (*text) error.assign(*text, text.length());
    } else if (try_catch.HasTerminated()) {
      error = kExecutionTerminated;
    }
    LOG(ERROR) << kBuiltinScriptFailed << id << ": " << error;
  }
  return {};
}

}  // namespace runtime
