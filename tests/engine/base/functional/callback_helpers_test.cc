/*
 * Covers helpers that build callbacks from others or from nothing. SplitOnceCallback turns one
 * once callback into two halves that share it, so whichever runs first uses it up and the other
 * does nothing, even across threads. DoNothing supplies an empty body for any void signature tried
 * here.
 */
#include "engine/base/functional/callback_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/base/functional/bind.h"

namespace {

TEST(SplitOnceCallbackTest, OnlyTheFirstHalfToRunRunsTheOriginal) {
  // Tries both orders. The value passed to Run shows which half reached the original: 1 for the
  // first, 2 for the second.
  for (bool first_runs_first : {true, false}) {
    int runs = 0;
    int last_value = 0;
    auto [first, second] = base::SplitOnceCallback(base::BindOnce(
        [](int* runs, int* last, int value) {
          ++*runs;
          *last = value;
        },
        &runs, &last_value));
    if (first_runs_first) {
      std::move(first).Run(1);
      std::move(second).Run(2);
    } else {
      std::move(second).Run(2);
      std::move(first).Run(1);
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(last_value, first_runs_first ? 1 : 2);
  }
}

TEST(SplitOnceCallbackTest, HalvesRacingOnTwoThreadsRunTheOriginalOnce) {
  // Repeated because a single round may never make the two threads overlap.
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> runs{0};
    auto halves = base::SplitOnceCallback(base::BindOnce([](std::atomic<int>* runs) { ++*runs; }, &runs));
    // Each thread consumes a different member of the pair, so the halves contend only for the
    // original they share. Both threads are joined before runs and halves go out of scope.
    std::thread a([&halves] { std::move(halves.first).Run(); });
    std::thread b([&halves] { std::move(halves.second).Run(); });
    a.join();
    b.join();
    EXPECT_EQ(runs.load(), 1);
  }
}

TEST(SplitOnceCallbackTest, OriginalIsDestroyedWithTheLastHalf) {
  auto alive = std::make_shared<int>(0);
  // Observes the bound value without owning it, so it expires exactly when the original callback
  // is destroyed.
  std::weak_ptr<int> watch = alive;
  auto [first, second] = base::SplitOnceCallback(base::BindOnce([](std::shared_ptr<int>) {}, std::move(alive)));
  first.Reset();
  EXPECT_FALSE(watch.expired());
  second.Reset();
  EXPECT_TRUE(watch.expired());

  // Splitting a null callback gives two null halves, not halves that look runnable.
  auto [null_first, null_second] = base::SplitOnceCallback(base::OnceClosure());
  EXPECT_TRUE(null_first.is_null());
  EXPECT_TRUE(null_second.is_null());
}

TEST(DoNothingTest, ConvertsToAnyVoidCallback) {
  base::OnceClosure once = base::DoNothing();
  std::move(once).Run();
  base::RepeatingCallback<void(int, const std::string&)> repeating = base::DoNothing();
  repeating.Run(1, "x");
  // The argument type is move-only, so the generated callback must accept it without copying.
  base::OnceCallback<void(std::unique_ptr<int>)> move_only = base::DoNothing();
  std::move(move_only).Run(std::make_unique<int>(1));
}

}  // namespace
