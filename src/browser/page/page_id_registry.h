#pragma once

// The process's pages by id. Ids count from 1 and are never given twice; the root object owns the one
// registry.
//
// Walks (ForEach) may run while pages come and go: a page removed during a walk is skipped by it and by every
// lookup at once, and its entry leaves the map when the outermost walk ends; a page added during a walk may
// or may not be visited.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/functional/callback.h"

namespace api {
class WebPage;
}

namespace browser {

class PageIdRegistry {
 public:
  PageIdRegistry();
  PageIdRegistry(const PageIdRegistry&) = delete;
  PageIdRegistry& operator=(const PageIdRegistry&) = delete;
  ~PageIdRegistry();

  // Registers `page` under the next id and answers it. Running out of ids stops the process.
  int32_t Add(api::WebPage* page);
  // Nothing happens for an id that is not registered, or whose removal waits for a walk to end.
  void Remove(int32_t id);
  // Null for an id that is not registered or waits for its removal.
  api::WebPage* Lookup(int32_t id) const;
  // Every registered page, in id order.
  std::vector<api::WebPage*> GetAll();
  // Calls `visit` for every registered page in id order, skipping pages removed meanwhile.
  void ForEach(const base::RepeatingCallback<void(api::WebPage*)>& visit);

  void SetNextIdForTesting(int32_t next_id) { next_id_ = next_id; }

 private:
  bool IsRemovalPending(int32_t id) const;

  std::map<int32_t, api::WebPage*> pages_;
  // Sorted.
  std::vector<int32_t> removed_during_walk_;
  int walk_depth_ = 0;
  int32_t next_id_ = 1;
};

}  // namespace browser
