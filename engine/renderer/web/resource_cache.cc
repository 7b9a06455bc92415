/*
 * Keeps two process globals in place of a cache: each clear adds one to a counter, each pressure
 * notice overwrites the previous level, and neither changes the statistics.
 */
#include "engine/renderer/web/resource_cache.h"

namespace web {
namespace {

int g_clear_count = 0;
MemoryPressureLevel g_last_pressure = MemoryPressureLevel::kNone;

}  // namespace

ResourceCacheStatistics GetResourceCacheStatistics() { return {}; }

void ClearResourceCache() { ++g_clear_count; }

void NotifyMemoryPressure(MemoryPressureLevel level) { g_last_pressure = level; }

int ResourceCacheClearCountForTesting() { return g_clear_count; }
MemoryPressureLevel LastMemoryPressureForTesting() { return g_last_pressure; }

}  // namespace web
