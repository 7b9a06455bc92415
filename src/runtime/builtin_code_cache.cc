#include "src/runtime/builtin_code_cache.h"

#include "engine/base/task/main_thread.h"

namespace runtime {

namespace {

// Written once on the main thread before any thread compiles a built-in script, read-only from then on.
std::span<const BuiltinCodeCache> g_prebuilt_code_caches;

}  // namespace

void SetPrebuiltCodeCaches(std::span<const BuiltinCodeCache> caches) {
  DCHECK_ON_MAIN_THREAD();
  g_prebuilt_code_caches = caches;
}

std::span<const BuiltinCodeCache> PrebuiltCodeCaches() { return g_prebuilt_code_caches; }

}  // namespace runtime
