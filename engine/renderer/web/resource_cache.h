#pragma once

// The renderer's memory cache of loaded resources, by kind, and the memory-pressure notices its clearing
// sends. This renderer keeps no resources of its own in memory (the main process loads every document), so
// the statistics count nothing; what the cache is asked to do is recorded, for tests.

#include <cstdint>

namespace web {

struct ResourceCacheEntry {
  uint32_t count = 0;
  uint64_t size = 0;
  uint64_t live_size = 0;
};

// In the engine's order: images, style sheets, scripts, XSL style sheets, fonts, other.
struct ResourceCacheStatistics {
  ResourceCacheEntry images;
  ResourceCacheEntry css_style_sheets;
  ResourceCacheEntry scripts;
  ResourceCacheEntry xsl_style_sheets;
  ResourceCacheEntry fonts;
  ResourceCacheEntry other;
};

enum class MemoryPressureLevel { kNone = 0, kModerate = 1, kCritical = 2 };

ResourceCacheStatistics GetResourceCacheStatistics();
void ClearResourceCache();
void NotifyMemoryPressure(MemoryPressureLevel level);

// What happened so far: how often the cache was cleared and the last pressure level told.
int ResourceCacheClearCountForTesting();
MemoryPressureLevel LastMemoryPressureForTesting();

}  // namespace web
