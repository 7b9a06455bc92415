/*
 * Exercises intrusive reference counting through scoped_refptr, for a plain and a thread-safe
 * count. Each counted class adds one to an int owned by the test when it is destroyed, so a leak
 * shows as 0 and a double destruction as 2. The typed tests run the same steps on both classes;
 * the later ones cover threads and conversion to a base class.
 */
#include "engine/base/memory/ref_counted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class Counted : public base::RefCounted<Counted> {
 public:
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  using RefCounted::SetRefCountForTesting;

 private:
  // The destructor is private, so that code outside cannot delete a counted object; the friend
  // declaration lets the base do it when the count runs out.
  friend class base::RefCounted<Counted>;
  ~Counted() { ++*destroyed_; }
  int* destroyed_;
};

class SharedCounted : public base::RefCountedThreadSafe<SharedCounted> {
 public:
  explicit SharedCounted(int* destroyed) : destroyed_(destroyed) {}
  using RefCountedThreadSafe::SetRefCountForTesting;

 private:
  friend class base::RefCountedThreadSafe<SharedCounted>;
  ~SharedCounted() { ++*destroyed_; }
  int* destroyed_;
};

class Base : public base::RefCountedThreadSafe<Base> {
 protected:
  friend class base::RefCountedThreadSafe<Base>;
  virtual ~Base() = default;
};
class Derived : public Base {
 private:
  ~Derived() override = default;
};

template <typename T>
class RefCountTest : public ::testing::Test {};
using CountedTypes = ::testing::Types<Counted, SharedCounted>;
TYPED_TEST_SUITE(RefCountTest, CountedTypes);

TYPED_TEST(RefCountTest, LastReferenceDestroysOnceThroughCopiesMovesAndResets) {
  int destroyed = 0;
  {
    scoped_refptr<TypeParam> first = base::MakeRefCounted<TypeParam>(&destroyed);
    EXPECT_TRUE(first->HasOneRef());
    scoped_refptr<TypeParam> copy = first;
    EXPECT_FALSE(first->HasOneRef());
    scoped_refptr<TypeParam> moved = std::move(copy);
    // Moving hands the reference over without adding one, so `first` and `moved` are the two that
    // remain.
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(moved, first);
    first.reset();
    EXPECT_EQ(destroyed, 0);
    moved = moved;  // self-assignment keeps the object
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(moved->HasOneRef());
  }
  EXPECT_EQ(destroyed, 1);
}

TYPED_TEST(RefCountTest, AddRefAtTheMaximumStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int destroyed = 0;
  scoped_refptr<TypeParam> object = base::MakeRefCounted<TypeParam>(&destroyed);
  // The statement runs in a child process, so the count in this process is still 1 afterwards.
  EXPECT_DEATH(
      {
        object->SetRefCountForTesting(base::subtle::kMaxRefCount);
        object->AddRef();
      },
      "reference count overflow");
  // One below the maximum is still fine.
  object->SetRefCountForTesting(base::subtle::kMaxRefCount - 1);
  object->AddRef();
  // Back to the one reference that really exists, so that `object` destroys its target on leaving
  // the scope.
  object->SetRefCountForTesting(1);
}

TEST(RefCountedThreadSafeTest, ReferencesFromManyThreadsBalance) {
  int destroyed = 0;
  scoped_refptr<SharedCounted> object = base::MakeRefCounted<SharedCounted>(&destroyed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // The capture by value gives every thread a reference of its own, which is gone once the
    // thread is joined.
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) scoped_refptr<SharedCounted> copy = object;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(object->HasOneRef());
  object = nullptr;
  EXPECT_EQ(destroyed, 1);
}

TEST(ScopedRefptrTest, ConvertsToBaseAndDestroysThroughIt) {
  scoped_refptr<Derived> derived = base::MakeRefCounted<Derived>();
  scoped_refptr<Base> base = derived;
  EXPECT_EQ(base, derived);
  // `base` now holds the last reference, so the object is later destroyed through Base, whose
  // destructor is virtual.
  derived = nullptr;
  EXPECT_TRUE(base->HasOneRef());
  scoped_refptr<Base> moved = scoped_refptr<Derived>(base::MakeRefCounted<Derived>());
  EXPECT_NE(moved, base);
}

}  // namespace
