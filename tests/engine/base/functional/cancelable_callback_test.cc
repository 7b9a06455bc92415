/*
 * Checks that a cancelable wrapper stays in control of the callbacks it has handed out. Copies
 * taken through callback() stop working once the wrapper is cancelled, given a new target or
 * destroyed. The last test covers the reverse case, where the wrapped callback destroys the
 * wrapper while it runs.
 */
#include "engine/base/functional/cancelable_callback.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/functional/bind.h"

namespace {

TEST(CancelableCallbackTest, CancelStopsEveryHandedOutCopy) {
  int total = 0;
  base::CancelableRepeatingCallback<void(int)> cancelable(
      base::BindRepeating([](int* total, int value) { *total += value; }, &total));
  base::RepeatingCallback<void(int)> first = cancelable.callback();
  base::RepeatingCallback<void(int)> second = cancelable.callback();
  first.Run(1);
  second.Run(10);
  // Both copies reach the same target: 1 + 10 = 11. The sum stays there after Cancel, although
  // each copy is run again with 100.
  EXPECT_EQ(total, 11);
  EXPECT_FALSE(cancelable.IsCancelled());

  cancelable.Cancel();
  first.Run(100);
  second.Run(100);
  EXPECT_EQ(total, 11);
  EXPECT_TRUE(cancelable.IsCancelled());
  EXPECT_TRUE(first.IsCancelled());
  // After Cancel there is no target left to wrap, so a copy taken now is null and not just
  // cancelled.
  EXPECT_TRUE(cancelable.callback().is_null());
}

TEST(CancelableCallbackTest, ResetSwitchesTheTargetAndCancelsOldCopies) {
  int a = 0;
  int b = 0;
  base::CancelableOnceClosure cancelable(base::BindOnce([](int* a) { ++*a; }, &a));
  base::OnceClosure old_copy = cancelable.callback();
  // Cuts off old_copy before installing the new target. Running old_copy later is allowed but
  // reaches neither counter.
  cancelable.Reset(base::BindOnce([](int* b) { ++*b; }, &b));
  base::OnceClosure new_copy = cancelable.callback();
  std::move(old_copy).Run();
  std::move(new_copy).Run();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // A once callback runs once, whichever copy runs it.
  EXPECT_TRUE(cancelable.IsCancelled());
}

TEST(CancelableCallbackTest, CopiesOutlivingTheOwnerDoNothing) {
  int runs = 0;
  // Lives outside the block so that it outlasts the wrapper it is taken from.
  base::OnceClosure copy;
  {
    base::CancelableOnceClosure cancelable(base::BindOnce([](int* runs) { ++*runs; }, &runs));
    copy = cancelable.callback();
  }
  std::move(copy).Run();
  EXPECT_EQ(runs, 0);
}

TEST(CancelableCallbackTest, TheWrappedCallbackMayDestroyItsOwner) {
  int runs = 0;
  auto owner = std::make_unique<base::CancelableOnceClosure>();
  owner->Reset(base::BindOnce(
      [](std::unique_ptr<base::CancelableOnceClosure>* owner, int* runs) {
        // Destroys the wrapper whose callback is running right now. The arguments bound to it must
        // survive until the lambda returns, because the counter is still raised afterwards.
        owner->reset();
        ++*runs;
      },
      &owner, &runs));
  base::OnceClosure copy = owner->callback();
  std::move(copy).Run();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
