/*
 * Holds one reference of its own to each kept layout, so a layout handed out by Find outlives its
 * entry until the caller releases it.
 */
#include "engine/ui/layout/text_layout_cache.h"

#include <pango/pango.h>

#include <utility>

#include "engine/base/logging.h"

namespace layout {

TextLayoutCache::~TextLayoutCache() {
  for (auto& [key, entry] : entries_) g_object_unref(entry.layout);
}

PangoLayout* TextLayoutCache::Find(const std::string& key, uint32_t run) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.last_run = run;
  return PANGO_LAYOUT(g_object_ref(it->second.layout));
}

void TextLayoutCache::Keep(std::string key, PangoLayout* layout, uint32_t run) {
  // Taken for the cache; the caller's own reference stays the caller's to release.
  g_object_ref(layout);
  const bool added = entries_.emplace(std::move(key), Entry{layout, run}).second;
  CHECK(added);
}

void TextLayoutCache::DropUnusedBy(uint32_t run) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.last_run == run) {
      ++it;
      continue;
    }
    g_object_unref(it->second.layout);
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    it = entries_.erase(it);
  }
}

}  // namespace layout
