#include "engine/base/memory/supports_user_data.h"

#include <utility>

#include "engine/base/logging.h"

namespace base {

SupportsUserData::SupportsUserData() = default;

SupportsUserData::~SupportsUserData() { ClearAllUserData(); }

SupportsUserData::Data* SupportsUserData::GetUserData(const void* key) const {
  auto it = user_data_.find(key);
  return it == user_data_.end() ? nullptr : it->second.get();
}

void SupportsUserData::SetUserData(const void* key, std::unique_ptr<Data> data) {
  CHECK(key);
  if (!data) {
    RemoveUserData(key);
    return;
  }
  std::unique_ptr<Data>& slot = user_data_[key];
  std::unique_ptr<Data> replaced = std::exchange(slot, std::move(data));
  // `replaced` dies here, with the new record already reachable.
}

void SupportsUserData::RemoveUserData(const void* key) {
  auto it = user_data_.find(key);
  if (it == user_data_.end()) return;
  std::unique_ptr<Data> removed = std::move(it->second);
  user_data_.erase(it);
  // `removed` dies here, out of the table: its destructor may use this object's other records.
}

void SupportsUserData::ClearAllUserData() {
  std::map<const void*, std::unique_ptr<Data>> cleared;
  cleared.swap(user_data_);
  // `cleared` dies here; destructors see an empty table.
}

}  // namespace base
