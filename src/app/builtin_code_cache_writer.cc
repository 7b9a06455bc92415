// Writes the engine's code caches of the built-in scripts into a C++ source file that the executable compiles
// in (src/app/prebuilt_code_caches.h). The build runs it once for each start-up order:
//
//   kestrane_builtin_code_cache_writer engine-first <output.cc>           as the main process starts
//   kestrane_builtin_code_cache_writer script-runtime-first <output.cc>   as the plain script runtime starts
//
// The engine takes a cache only under the flags it was made with, so the tool starts the engine and the script
// runtime as the road does (src/browser/main_parts.cc, src/app/script_runtime_main.cc), with no flags from its
// own command line or environment. Every function is compiled at once, not on its first call, so that the
// functions the scripts call while a process starts come out of the cache too.
#include <node.h>
#include <v8.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "src/app/script_runtime_main.h"
#include "src/renderer/renderer_client_core.h"
#include "src/renderer/sandboxed_renderer_client.h"
#include "src/runtime/builtin_script_compiler.h"
#include "src/runtime/builtin_scripts.h"
#include "src/runtime/script_environment.h"
#include "src/runtime/script_runtime_integration.h"
#include "src/runtime/script_runtime_options.h"

namespace app {

namespace {

struct ParameterList {
  std::string_view script_id;
  std::vector<const char*> names;
};

// The scripts that their callers run with parameters of their own; every other one is run by the bootstrap's
// `require` with (process, require).
std::vector<const char*> ParametersOf(std::string_view id) {
  static const ParameterList kOwnParameters[] = {
      {renderer::kSandboxScriptId, {renderer::kSandboxBindingParameter, renderer::kSandboxRequireParameter}},
      {renderer::kMainWorldScriptId, {renderer::kIsolatedApiParameter}},
  };
  for (const ParameterList& list : kOwnParameters) {
    if (list.script_id == id) return list.names;
  }
  return {runtime::kProcessParameter, runtime::kRequireParameter};
}

struct MadeCache {
  std::string id;
  std::string parameters;
  std::string bytes;
};

// The script's code with every function compiled, as cache bytes; empty (with the reason on standard error)
// when it does not compile as a function body.
std::string MakeCache(v8::Local<v8::Context> context, const runtime::BuiltinScript& script,
                      const std::vector<v8::Local<v8::String>>& parameters) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> text = v8::String::NewFromUtf8(isolate, script.source.data(), v8::NewStringType::kNormal,
                                                       static_cast<int>(script.source.size()))
                                   .ToLocalChecked();
  v8::Local<v8::String> name =
      v8::String::NewFromUtf8(isolate, script.id.data(), v8::NewStringType::kNormal, static_cast<int>(script.id.size()))
          .ToLocalChecked();
  v8::ScriptOrigin origin(isolate, name);
  v8::ScriptCompiler::Source source(text, origin);
  std::vector<v8::Local<v8::String>> names = parameters;
  v8::Local<v8::Function> function;
  if (!v8::ScriptCompiler::CompileFunction(context, &source, names.size(), names.data(), 0, nullptr,
                                           v8::ScriptCompiler::kEagerCompile)
           .ToLocal(&function)) {
    v8::String::Utf8Value error(isolate, try_catch.Exception());
    std::fprintf(stderr, "%.*s does not compile as a function: %s\n", static_cast<int>(script.id.size()),
                 script.id.data(), *error ? *error : "no error message");
    return {};
  }
  std::unique_ptr<v8::ScriptCompiler::CachedData> cache(v8::ScriptCompiler::CreateCodeCacheForFunction(function));
  if (!cache || cache->length <= 0) return {};
  return std::string(reinterpret_cast<const char*>(cache->data), cache->length);
}

// `bytes` as the inside of a C++ string literal, in lines of the generated file.
std::string StringLiteralLines(std::string_view bytes) {
  constexpr size_t kBytesPerLine = 40;
  std::string text;
  text.reserve(bytes.size() * 4 + bytes.size() / kBytesPerLine * 6);
  for (size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
    text += "    \"";
    for (size_t i = start; i < bytes.size() && i < start + kBytesPerLine; ++i) {
      // Three octal digits always: an escape never runs into the character after it.
      auto byte = static_cast<unsigned char>(bytes[i]);
      char escape[5] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                        static_cast<char>('0' + (byte & 7)), 0};
      text += escape;
    }
    text += "\"\n";
  }
  return text;
}

std::string GeneratedSource(std::string_view function_name, const std::vector<MadeCache>& caches) {
  std::string text =
      "// Generated by kestrane_builtin_code_cache_writer (src/app/builtin_code_cache_writer.cc). Do not edit.\n"
      "#include \"src/app/prebuilt_code_caches.h\"\n\n"
      "namespace app {\n\nnamespace {\n\n";
  for (size_t i = 0; i < caches.size(); ++i) {
    // The engine reads a cache in place only when it is aligned to a pointer; else it copies it first.
    text += "alignas(8) constexpr char kCache" + std::to_string(i) + "[] =\n";
    text += StringLiteralLines(caches[i].bytes);
    text += "    \"\";\n";
  }
  text += "\nconstexpr runtime::BuiltinCodeCache kCaches[] = {\n";
  for (size_t i = 0; i < caches.size(); ++i) {
    std::string array = "kCache" + std::to_string(i);
    text += "    {\"" + caches[i].id + "\", \"" + caches[i].parameters + "\", {" + array + ", sizeof(" + array +
            ") - 1}},\n";
  }
  text +=
      "};\n\n}  // namespace\n\n"
      "std::span<const runtime::BuiltinCodeCache> " +
      std::string(function_name) + "() { return kCaches; }\n\n}  // namespace app\n";
  return text;
}

std::vector<MadeCache> MakeCaches(v8::Isolate* isolate) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<MadeCache> caches;
  // The table is sorted by id, and so the caches are.
  for (const runtime::BuiltinScript& script : runtime::BuiltinScripts()) {
    std::vector<v8::Local<v8::String>> parameters;
    for (const char* name : ParametersOf(script.id)) {
      parameters.push_back(v8::String::NewFromUtf8(isolate, name).ToLocalChecked());
    }
    std::string bytes = MakeCache(context, script, parameters);
    if (bytes.empty()) continue;
    caches.push_back({std::string(script.id), runtime::CodeCacheParameterKey(isolate, parameters), std::move(bytes)});
  }
  return caches;
}

// The main process's start: the engine, then the browser kind's initialisation of the script runtime.
std::vector<MadeCache> MakeEngineFirstCaches() {
  base::SingleThreadTaskExecutor executor;
  runtime::ScriptRuntimeIntegration integration(runtime::ScriptRuntimeKind::kBrowser);
  std::vector<MadeCache> caches;
  {
    runtime::ScriptEnvironment script_environment(integration.loop(), /*log_near_heap_limit=*/false);
    v8::Isolate* isolate = script_environment.isolate();
    v8::HandleScope scope(isolate);
    integration.Initialize(isolate->GetCurrentContext());
    caches = MakeCaches(isolate);
  }
  return caches;
}

// The plain script runtime's start: its initialisation, then the engine.
std::vector<MadeCache> MakeScriptRuntimeFirstCaches(const char* program) {
  std::unique_ptr<node::InitializationResult> initialization =
      node::InitializeOncePerProcess({program}, kScriptRuntimeInitializationFlags);
  CHECK(!initialization->early_return());
  runtime::ScriptEnvironment script_environment(uv_default_loop(), /*log_near_heap_limit=*/false);
  v8::Isolate* isolate = script_environment.isolate();
  v8::HandleScope scope(isolate);
  return MakeCaches(isolate);
}

constexpr std::string_view kEngineFirst = "engine-first";
constexpr std::string_view kScriptRuntimeFirst = "script-runtime-first";

}  // namespace

}  // namespace app

int main(int argc, char** argv) {
  if (argc != 3 || (argv[1] != app::kEngineFirst && argv[1] != app::kScriptRuntimeFirst)) {
    std::fprintf(stderr, "usage: %s engine-first|script-runtime-first <output.cc>\n", argv[0]);
    return 2;
  }
  // Flags the build's environment or this command line carried would be flags the processes start without.
  base::Environment::Create()->UnSetVar(runtime::kRuntimeOptionsVariable);
  base::CommandLine::Init(1, argv);
  const bool engine_first = argv[1] == app::kEngineFirst;
  std::vector<app::MadeCache> caches =
      engine_first ? app::MakeEngineFirstCaches() : app::MakeScriptRuntimeFirstCaches(argv[0]);
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  node::TearDownOncePerProcess();

  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output << app::GeneratedSource(engine_first ? "EngineFirstCodeCaches" : "ScriptRuntimeFirstCodeCaches", caches);
  output.close();
  if (!output) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
