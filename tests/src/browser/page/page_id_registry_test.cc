// Pages by id: ids from 1, never twice; removals during a walk wait for its end.

#include "src/browser/page/page_id_registry.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/base/functional/bind.h"

namespace browser {
namespace {

// Stand-ins: the registry never looks at its pages.
api::WebPage* Page(uintptr_t n) { return reinterpret_cast<api::WebPage*>(n * 16); }

TEST(PageIdRegistryTest, IdsCountFromOneAndLookupsFollowRemoval) {
  PageIdRegistry registry;
  EXPECT_EQ(registry.Add(Page(1)), 1);
  EXPECT_EQ(registry.Add(Page(2)), 2);
  EXPECT_EQ(registry.Add(Page(3)), 3);
  EXPECT_EQ(registry.Lookup(2), Page(2));
  registry.Remove(2);
  registry.Remove(2);
  registry.Remove(42);
  EXPECT_EQ(registry.Lookup(2), nullptr);
  EXPECT_EQ(registry.Lookup(0), nullptr);
  EXPECT_EQ(registry.GetAll(), (std::vector<api::WebPage*>{Page(1), Page(3)}));
  // Ids are not given again.
  EXPECT_EQ(registry.Add(Page(2)), 4);
}

TEST(PageIdRegistryTest, PagesRemovedDuringAWalkAreSkippedAndGoWhenItEnds) {
  PageIdRegistry registry;
  for (uintptr_t n = 1; n <= 4; ++n) registry.Add(Page(n));
  std::vector<api::WebPage*> visited;
  std::vector<api::WebPage*> nested;
  registry.ForEach(base::BindRepeating(
      [](PageIdRegistry* registry, std::vector<api::WebPage*>* visited, std::vector<api::WebPage*>* nested,
         api::WebPage* page) {
        visited->push_back(page);
        if (page != Page(1)) return;
        // The first page's visit closes the third and the first, and looks at everything in a walk of its own.
        registry->Remove(3);
        registry->Remove(1);
        EXPECT_EQ(registry->Lookup(3), nullptr);
        *nested = registry->GetAll();
      },
      &registry, &visited, &nested));
  EXPECT_EQ(visited, (std::vector<api::WebPage*>{Page(1), Page(2), Page(4)}));
  EXPECT_EQ(nested, (std::vector<api::WebPage*>{Page(2), Page(4)}));
  EXPECT_EQ(registry.GetAll(), (std::vector<api::WebPage*>{Page(2), Page(4)}));
  // The erased entries are gone for good: removing again does nothing, and the ids stay unused.
  registry.Remove(3);
  EXPECT_EQ(registry.Add(Page(5)), 5);
}

TEST(PageIdRegistryDeathTest, RunningOutOfIdsStopsTheProcess) {
  PageIdRegistry registry;
  registry.SetNextIdForTesting(std::numeric_limits<int32_t>::max() - 1);
  EXPECT_EQ(registry.Add(Page(1)), std::numeric_limits<int32_t>::max() - 1);
  EXPECT_DEATH(registry.Add(Page(2)), "run out of page ids");
}

}  // namespace
}  // namespace browser
