#pragma once

// The engine's compiled code of the built-in scripts (src/runtime/builtin_scripts.h), made when the executable
// is built (src/app/builtin_code_cache_writer.cc), so that a process starts without parsing and compiling them.
// A cache is bytes that the engine checks against its version, its flags and the script's length before it
// uses them: a cache it rejects costs the compilation it would have saved, never a wrong script. What it does
// not check is the parameter list of a script compiled as a function, so every cache names the parameters it
// was made with and serves only a compilation with exactly those.
//
// The executable's entry hands its caches in before the first script runs; a process without caches (the unit
// tests, the tools) compiles every script from its source.

#include <span>
#include <string_view>

namespace runtime {

struct BuiltinCodeCache {
  std::string_view id;
  // The parameter names, each followed by a comma: "process,require,".
  std::string_view parameters;
  std::string_view bytes;
};

// Hands the executable's caches in, sorted by id. Main thread, before any built-in script is compiled.
void SetPrebuiltCodeCaches(std::span<const BuiltinCodeCache> caches);

// The caches handed in, or none.
std::span<const BuiltinCodeCache> PrebuiltCodeCaches();

}  // namespace runtime
