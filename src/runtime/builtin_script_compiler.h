#pragma once

// Compiles the built-in scripts (src/runtime/builtin_scripts.h) as functions, for the isolates of one thread.
// A compilation takes the cache the executable brought for the script and its parameter list
// (src/runtime/builtin_code_cache.h) when there is one; without one, or when the engine rejects it, the script
// compiles from its source, and the code cache of that compilation stays here, so that the thread's later
// contexts (every page context of a renderer runs the same scripts) skip parsing. Cached code belongs to no
// isolate or context.
//
// Used on its thread only: ForCurrentThread gives each thread its own.

#include <v8.h>

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "src/runtime/builtin_code_cache.h"
#include "src/runtime/builtin_scripts.h"

namespace runtime {

class BuiltinScriptCompiler {
 public:
  // How the compilations went: caches the engine took, caches it refused (and compiled the source instead).
  struct CacheCounts {
    int accepted = 0;
    int rejected = 0;
  };

  explicit BuiltinScriptCompiler(std::span<const BuiltinCodeCache> prebuilt);
  BuiltinScriptCompiler(const BuiltinScriptCompiler&) = delete;
  BuiltinScriptCompiler& operator=(const BuiltinScriptCompiler&) = delete;

  // The calling thread's compiler, over the caches the executable handed in (PrebuiltCodeCaches()).
  static BuiltinScriptCompiler& ForCurrentThread();

  // `script` as the body of a function with `parameters` as its parameter names; empty with the engine's
  // exception pending when the source does not compile.
  v8::MaybeLocal<v8::Function> Compile(v8::Local<v8::Context> context, const BuiltinScript& script,
                                       const std::vector<v8::Local<v8::String>>& parameters);

  const CacheCounts& counts() const { return counts_; }

 private:
  // The prebuilt cache of `id` made with the parameter list `parameters` (in the form of
  // BuiltinCodeCache::parameters), or null.
  const BuiltinCodeCache* FindPrebuilt(std::string_view id, std::string_view parameters) const;

  const std::span<const BuiltinCodeCache> prebuilt_;
  // Caches of the compilations from source on this thread, by script id and parameter list.
  std::map<std::pair<std::string, std::string>, std::string> made_here_;
  CacheCounts counts_;
};

// The form of BuiltinCodeCache::parameters for these names: each followed by a comma.
std::string CodeCacheParameterKey(v8::Isolate* isolate, const std::vector<v8::Local<v8::String>>& parameters);

}  // namespace runtime
