/*
 * Compiles a built-in script into a function with the cheapest code cache at hand: one made
 * earlier on this thread, else a prebuilt one, else none. Both kinds are looked up by script id
 * and parameter-list key. The engine's verdict on the offered cache then decides whether a fresh
 * one is made and stored for the next compilation.
 */
#include "src/runtime/builtin_script_compiler.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace runtime {

// The names "process" and "require" give "process,require,"; an empty list gives an empty key.
// Order counts, since the same names swapped make another function.
std::string CodeCacheParameterKey(v8::Isolate* isolate, const std::vector<v8::Local<v8::String>>& parameters) {
  std::string key;
  for (v8::Local<v8::String> parameter : parameters) {
    v8::String::Utf8Value name(isolate, parameter);
    key.append(*name, name.length());
    key.push_back(',');
  }
  return key;
}

BuiltinScriptCompiler::BuiltinScriptCompiler(std::span<const BuiltinCodeCache> prebuilt) : prebuilt_(prebuilt) {}

// static
BuiltinScriptCompiler& BuiltinScriptCompiler::ForCurrentThread() {
  thread_local std::unique_ptr<BuiltinScriptCompiler> compiler;
  // PrebuiltCodeCaches() is read on a thread's first call only, and the compiler keeps the span it
  // got then.
  if (!compiler) compiler = std::make_unique<BuiltinScriptCompiler>(PrebuiltCodeCaches());
  return *compiler;
}

const BuiltinCodeCache* BuiltinScriptCompiler::FindPrebuilt(std::string_view id, std::string_view parameters) const {
  // The search relies on the prebuilt caches being sorted by id. Entries that share an id differ
  // in their parameters, so the loop walks that run from its first entry.
  auto first = std::lower_bound(prebuilt_.begin(), prebuilt_.end(), id,
                                [](const BuiltinCodeCache& cache, std::string_view key) { return cache.id < key; });
  for (auto cache = first; cache != prebuilt_.end() && cache->id == id; ++cache) {
    if (cache->parameters == parameters) return &*cache;
  }
  return nullptr;
}

v8::MaybeLocal<v8::Function> BuiltinScriptCompiler::Compile(v8::Local<v8::Context> context, const BuiltinScript& script,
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
  std::string parameter_key = CodeCacheParameterKey(isolate, parameters);
  auto key = std::make_pair(std::string(script.id), std::move(parameter_key));
  // A cache made here follows a rejected prebuilt one, so it comes first.
  std::string_view cache;
  if (auto made_here = made_here_.find(key); made_here != made_here_.end()) {
    cache = made_here->second;
  } else if (const BuiltinCodeCache* prebuilt = FindPrebuilt(key.first, key.second)) {
    cache = prebuilt->bytes;
  }

  // The option and the cached data change together: consuming a cache needs one to consume.
  v8::ScriptCompiler::CompileOptions options = v8::ScriptCompiler::kNoCompileOptions;
  v8::ScriptCompiler::CachedData* cached_data = nullptr;
  if (!cache.empty()) {
    // The source owns the cached-data record; the bytes stay where they are.
    cached_data = new v8::ScriptCompiler::CachedData(reinterpret_cast<const uint8_t*>(cache.data()),
                                                     static_cast<int>(cache.size()),
                                                     v8::ScriptCompiler::CachedData::BufferNotOwned);
    options = v8::ScriptCompiler::kConsumeCodeCache;
  }
  v8::ScriptOrigin origin(isolate, name);
  v8::ScriptCompiler::Source source(text, origin, cached_data);
  // CompileFunction takes a pointer to non-const names, hence the copy.
  std::vector<v8::Local<v8::String>> names = parameters;
  v8::Local<v8::Function> function;
  if (!v8::ScriptCompiler::CompileFunction(context, &source, names.size(), names.data(), 0, nullptr, options)
           .ToLocal(&function)) {
    // A script that does not compile leaves the counts and the stored caches as they were.
    return {};
  }
  // A rejected cache has had the engine compile the source.
  bool compiled_from_source = true;
  if (cached_data) {
    if (source.GetCachedData()->rejected) {
      ++counts_.rejected;
    } else {
      ++counts_.accepted;
      compiled_from_source = false;
    }
  }
  if (compiled_from_source) {
    // The function has not run yet, so the cache holds what this compilation produced.
    std::unique_ptr<v8::ScriptCompiler::CachedData> created(v8::ScriptCompiler::CreateCodeCacheForFunction(function));
    if (created && created->length > 0) {
      // Overwrites a stored cache that the engine has just refused. This must come after the
      // compilation, which may have read its bytes from this very string.
      made_here_[std::move(key)].assign(reinterpret_cast<const char*>(created->data), created->length);
    }
  }
  return function;
}

}  // namespace runtime
