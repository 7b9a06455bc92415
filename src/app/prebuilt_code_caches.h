#pragma once

// The engine's code caches of the built-in scripts, made when the executable was built. The engine takes a
// cache only under the flags it started with, and these differ with the order of the start-up: the script
// runtime's process-wide initialisation sets flags of its own, which count only when it runs before the engine
// starts. So the build makes one set for each order, running kestrane_builtin_code_cache_writer
// (builtin_code_cache_writer.cc) once per order; its outputs, compiled into the executable alone, define the two
// functions below. The entry hands the set of the road it takes to the runtime (runtime::SetPrebuiltCodeCaches).

#include <span>

#include "src/runtime/builtin_code_cache.h"

namespace app {

struct PrebuiltCodeCacheSets {
  // For the processes that start the engine first: the main process, renderers and utility processes.
  std::span<const runtime::BuiltinCodeCache> engine_first;
  // For the plain script runtime, which initialises the script runtime first.
  std::span<const runtime::BuiltinCodeCache> script_runtime_first;
};

// Each sorted by id.
std::span<const runtime::BuiltinCodeCache> EngineFirstCodeCaches();
std::span<const runtime::BuiltinCodeCache> ScriptRuntimeFirstCodeCaches();

}  // namespace app
