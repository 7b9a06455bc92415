/*
 * Lets one thread close a message box that another is about to show or is showing. Each slot holds
 * a single atomic number that is either a state below zero or the box's handle, so the two threads
 * settle who came first without a lock. The registry finds slots by id in a sorted vector under
 * its mutex.
 */
#include "src/browser/dialog/alert_box_registry.h"

#include <algorithm>

namespace browser::alert_box {

// The exchange stores the handle and reads the earlier state in one step, so a dismissal can't
// slip in between.
bool AlertHandleSlot::Created(int64_t handle) { return handle_.exchange(handle) == kDismissedEarly; }

std::optional<int64_t> AlertHandleSlot::Dismiss() {
  int64_t handle = handle_.load();
  // If Created wins the race, the failed exchange loads its handle, say 40, into the local, and 40
  // is returned below.
  if (handle == kNoBox && handle_.compare_exchange_strong(handle, kDismissedEarly)) return std::nullopt;
  // The box appeared meanwhile, or was there already.
  if (handle < 0) return std::nullopt;
  return handle;
}

// static
AlertBoxRegistry* AlertBoxRegistry::Get() {
  static base::NoDestructor<AlertBoxRegistry> registry;
  return registry.get();
}

std::vector<AlertBoxRegistry::Entry>::iterator AlertBoxRegistry::LowerBound(int32_t id) {
  return std::lower_bound(entries_.begin(), entries_.end(), id,
                          [](const Entry& entry, int32_t wanted) { return entry.id < wanted; });
}

std::shared_ptr<AlertHandleSlot> AlertBoxRegistry::Register(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  auto slot = std::make_shared<AlertHandleSlot>();
  auto entry = LowerBound(id);
  if (entry != entries_.end() && entry->id == id) {
    // The earlier box's thread can still hold its old slot; Unregister compares slots so that its
    // late call leaves this entry alone.
    entry->slot = slot;
  } else {
    entries_.insert(entry, Entry{id, slot});
  }
  return slot;
}

bool AlertBoxRegistry::IsRegistered(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  auto entry = LowerBound(id);
  return entry != entries_.end() && entry->id == id;
}

std::optional<int64_t> AlertBoxRegistry::Dismiss(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  auto entry = LowerBound(id);
  if (entry == entries_.end() || entry->id != id) return std::nullopt;
  return entry->slot->Dismiss();
}

void AlertBoxRegistry::Unregister(int32_t id, const AlertHandleSlot* slot) {
  std::lock_guard<std::mutex> hold(lock_);
  auto entry = LowerBound(id);
  if (entry != entries_.end() && entry->id == id && entry->slot.get() == slot) entries_.erase(entry);
}

}  // namespace browser::alert_box
