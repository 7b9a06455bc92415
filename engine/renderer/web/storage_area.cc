/*
 * Serves lookups from a sorted map, so an index follows key order and not insertion: adding "b" to
 * "a" and "c" moves "c" from index 1 to 2.
 */
#include "engine/renderer/web/storage_area.h"

#include <iterator>

#include "engine/base/memory/no_destructor.h"

namespace web {

std::optional<std::u16string> StorageArea::Key(size_t index) const {
  if (index >= items_.size()) return std::nullopt;
  return std::next(items_.begin(), static_cast<std::ptrdiff_t>(index))->first;
}

std::optional<std::u16string> StorageArea::GetItem(const std::u16string& key) const {
  auto found = items_.find(key);
  if (found == items_.end()) return std::nullopt;
  return found->second;
}

StorageAreaMap& LocalStorageAreas() {
  // Made at the first call and never destroyed.
  static base::NoDestructor<StorageAreaMap> areas;
  return *areas;
}

}  // namespace web
