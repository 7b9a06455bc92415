/*
 * Hands out page ids and finds pages by them, staying usable while a walk over the pages is under
 * way. Remove erases an entry at once when no walk runs; otherwise it notes the id in a sorted
 * list that lookups and walks consult. The map holds bare pointers, so a page must be removed
 * before it is destroyed.
 */
#include "src/browser/page/page_id_registry.h"

#include <algorithm>
#include <limits>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"

namespace browser {

PageIdRegistry::PageIdRegistry() = default;
PageIdRegistry::~PageIdRegistry() = default;

int32_t PageIdRegistry::Add(api::WebPage* page) {
  DCHECK_ON_MAIN_THREAD();
  // The largest int32_t is not given out, so the increment below cannot overflow.
  CHECK(next_id_ < std::numeric_limits<int32_t>::max()) << "the process has run out of page ids";
  const int32_t id = next_id_;
  auto pending = std::lower_bound(removed_during_walk_.begin(), removed_during_walk_.end(), id);
  if (pending != removed_during_walk_.end() && *pending == id) removed_during_walk_.erase(pending);
  CHECK(pages_.emplace(id, page).second) << "page id " << id << " is given twice";
  ++next_id_;
  return id;
}

void PageIdRegistry::Remove(int32_t id) {
  DCHECK_ON_MAIN_THREAD();
  if (!pages_.contains(id) || IsRemovalPending(id)) return;
  if (walk_depth_ == 0) {
    pages_.erase(id);
    return;
  }
  // Inserting at the lower bound keeps the list sorted, which the binary search in
  // IsRemovalPending needs.
  removed_during_walk_.insert(std::lower_bound(removed_during_walk_.begin(), removed_during_walk_.end(), id), id);
}

api::WebPage* PageIdRegistry::Lookup(int32_t id) const {
  DCHECK_ON_MAIN_THREAD();
  auto found = pages_.find(id);
  if (found == pages_.end() || IsRemovalPending(id)) return nullptr;
  return found->second;
}

std::vector<api::WebPage*> PageIdRegistry::GetAll() {
  std::vector<api::WebPage*> pages;
  ForEach(base::BindRepeating([](std::vector<api::WebPage*>* pages, api::WebPage* page) { pages->push_back(page); },
                              &pages));
  return pages;
}

void PageIdRegistry::ForEach(const base::RepeatingCallback<void(api::WebPage*)>& visit) {
  DCHECK_ON_MAIN_THREAD();
  ++walk_depth_;
  // By id, so that entries added or erased meanwhile leave the walk where it stands.
  int32_t last_visited = 0;
  // With ids 1, 2 and 5, a visit to 2 that removes 5 still finds entry 5 next, but skips its
  // callback.
  for (auto entry = pages_.upper_bound(last_visited); entry != pages_.end(); entry = pages_.upper_bound(last_visited)) {
    last_visited = entry->first;
    if (!IsRemovalPending(entry->first)) visit.Run(entry->second);
  }
  if (--walk_depth_ == 0) {
    for (int32_t id : removed_during_walk_) pages_.erase(id);
    removed_during_walk_.clear();
  }
}

bool PageIdRegistry::IsRemovalPending(int32_t id) const {
  return std::binary_search(removed_during_walk_.begin(), removed_during_walk_.end(), id);
}

}  // namespace browser
