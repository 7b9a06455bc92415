// The registry of message boxes shown with an id: a dismissal finds the box's handle whichever thread wrote it,
// a box dismissed before it exists closes as it appears, and an entry goes only with its own box.

#include "src/browser/dialog/alert_box_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace browser::alert_box {
namespace {

TEST(AlertBoxRegistryTest, ADismissalBeforeTheBoxExistsClosesItAsItAppears) {
  AlertBoxRegistry* registry = AlertBoxRegistry::Get();
  std::shared_ptr<AlertHandleSlot> slot = registry->Register(1);
  EXPECT_EQ(registry->Dismiss(1), std::nullopt);
  EXPECT_TRUE(slot->Created(77));
  registry->Unregister(1, slot.get());
  EXPECT_FALSE(registry->IsRegistered(1));
}

TEST(AlertBoxRegistryTest, AnEntryGoesOnlyWithItsOwnBox) {
  AlertBoxRegistry* registry = AlertBoxRegistry::Get();
  std::shared_ptr<AlertHandleSlot> first = registry->Register(2);
  EXPECT_FALSE(first->Created(10));
  EXPECT_EQ(registry->Dismiss(2), 10);
  std::shared_ptr<AlertHandleSlot> second = registry->Register(2);
  registry->Unregister(2, first.get());
  EXPECT_TRUE(registry->IsRegistered(2));
  registry->Unregister(2, second.get());
  EXPECT_FALSE(registry->IsRegistered(2));
  EXPECT_EQ(registry->Dismiss(2), std::nullopt);
}

// Boxes appear on their own threads while the main thread dismisses them: every box is closed exactly once,
// either by the handle the dismissal found or by its own creation.
TEST(AlertBoxRegistryTest, BoxesOfTwoThreadsAreEachClosedOnce) {
  AlertBoxRegistry* registry = AlertBoxRegistry::Get();
  constexpr int kBoxes = 200;
  std::vector<std::shared_ptr<AlertHandleSlot>> slots;
  for (int id = 0; id < kBoxes; ++id) slots.push_back(registry->Register(1000 + id));
  std::atomic<int> closed_on_creation = 0;
  std::thread boxes([&] {
    for (int id = 0; id < kBoxes; ++id) {
      if (slots[id]->Created(5000 + id)) ++closed_on_creation;
    }
  });
  int closed_by_handle = 0;
  for (int id = 0; id < kBoxes; ++id) {
    if (std::optional<int64_t> handle = registry->Dismiss(1000 + id)) {
      EXPECT_EQ(*handle, 5000 + id);
      ++closed_by_handle;
    }
  }
  boxes.join();
  EXPECT_EQ(closed_by_handle + closed_on_creation, kBoxes);
  for (int id = 0; id < kBoxes; ++id) registry->Unregister(1000 + id, slots[id].get());
}

}  // namespace
}  // namespace browser::alert_box
