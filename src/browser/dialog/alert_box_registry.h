#pragma once

// The asynchronous message boxes shown with an id, by id: each with the slot its box writes its handle into, so
// that the main thread can close it while the box's own thread waits in it. Any thread.
//
//   std::shared_ptr<AlertHandleSlot> slot = AlertBoxRegistry::Get()->Register(id);   // main thread
//   slot->Created(handle);                                                          // the dialog thread
//   if (auto handle = AlertBoxRegistry::Get()->Dismiss(id)) Close(*handle);          // main thread

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/base/memory/no_destructor.h"

namespace browser::alert_box {

class AlertHandleSlot {
 public:
  // The box appeared: its handle. True when it was dismissed before, and must close at once.
  bool Created(int64_t handle);
  // The handle of the box to close when it exists (the caller closes it); otherwise marks it to close when it
  // appears, and answers none.
  std::optional<int64_t> Dismiss();

 private:
  static constexpr int64_t kNoBox = -1;
  static constexpr int64_t kDismissedEarly = -2;
  std::atomic<int64_t> handle_{kNoBox};
};

class AlertBoxRegistry {
 public:
  static AlertBoxRegistry* Get();
  AlertBoxRegistry(const AlertBoxRegistry&) = delete;
  AlertBoxRegistry& operator=(const AlertBoxRegistry&) = delete;

  // A new slot for the box `id`, in place of an earlier one.
  std::shared_ptr<AlertHandleSlot> Register(int32_t id);
  bool IsRegistered(int32_t id);
  // Dismisses the box registered under `id`: the handle to close, as AlertHandleSlot::Dismiss.
  std::optional<int64_t> Dismiss(int32_t id);
  // The box of `slot` closed: its entry goes, unless a later box took the id.
  void Unregister(int32_t id, const AlertHandleSlot* slot);

 private:
  friend class base::NoDestructor<AlertBoxRegistry>;
  struct Entry {
    int32_t id;
    std::shared_ptr<AlertHandleSlot> slot;
  };
  AlertBoxRegistry() = default;
  ~AlertBoxRegistry() = default;

  // The first entry whose id is not less than `id`.
  std::vector<Entry>::iterator LowerBound(int32_t id);

  std::mutex lock_;
  std::vector<Entry> entries_;  // by ascending id
};

}  // namespace browser::alert_box
