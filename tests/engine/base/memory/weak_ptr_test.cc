/*
 * Checks that weak pointers turn null when their target dies or its factory invalidates them,
 * while pointers handed out later work. Copies and pointers converted to a base class follow the
 * same target. Dereferencing a null one ends the process.
 */
#include "engine/base/memory/weak_ptr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Target {
  int value = 7;
  // The last member is destroyed first, so weak pointers are already null while the other members
  // go away.
  base::WeakPtrFactory<Target> weak_factory{this};
};

struct Base {
  virtual ~Base() = default;
  int base_value = 1;
};
struct Derived : Base {
  base::WeakPtrFactory<Derived> weak_factory{this};
};

TEST(WeakPtrTest, NullAfterTheOwnerDies) {
  auto target = std::make_unique<Target>();
  base::WeakPtr<Target> weak = target->weak_factory.GetWeakPtr();
  base::WeakPtr<Target> copy = weak;
  EXPECT_EQ(weak.get(), target.get());
  EXPECT_EQ(copy->value, 7);
  target.reset();
  EXPECT_TRUE(weak.get() == nullptr);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(copy == nullptr);
  EXPECT_FALSE(copy.MaybeValid());
}

TEST(WeakPtrTest, InvalidateAffectsOnlyPointersHandedOutBefore) {
  Target target;
  EXPECT_FALSE(target.weak_factory.HasWeakPtrs());
  base::WeakPtr<Target> before = target.weak_factory.GetWeakPtr();
  EXPECT_TRUE(target.weak_factory.HasWeakPtrs());
  target.weak_factory.InvalidateWeakPtrs();
  EXPECT_FALSE(before);
  // `before` still exists, but an invalidated pointer no longer counts.
  EXPECT_FALSE(target.weak_factory.HasWeakPtrs());
  base::WeakPtr<Target> after = target.weak_factory.GetWeakPtr();
  EXPECT_EQ(after.get(), &target);
  EXPECT_FALSE(before);
  after.reset();
  EXPECT_FALSE(target.weak_factory.HasWeakPtrs());
}

TEST(WeakPtrTest, ConvertsToBaseClassPointer) {
  auto derived = std::make_unique<Derived>();
  base::WeakPtr<Base> weak = derived->weak_factory.GetWeakPtr();
  EXPECT_EQ(weak->base_value, 1);
  derived.reset();
  EXPECT_FALSE(weak);
}

TEST(WeakPtrTest, DereferencingANullPointerStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  base::WeakPtr<Target> weak;
  {
    Target target;
    // `weak` outlives the target, so it is an invalidated pointer by the time it is dereferenced
    // below.
    weak = target.weak_factory.GetWeakPtr();
  }
  EXPECT_DEATH((void)weak->value, "invalidated weak pointer");
}

}  // namespace
