/*
 * Checks that a NoDestructor static is built once, on first use, and that the object inside is not
 * destroyed, with two globals recording what Tracked does.
 */
#include "engine/base/memory/no_destructor.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace base {
namespace {

int g_constructions = 0;
bool g_destroyed = false;

struct Tracked {
  Tracked(int a, std::string b) : sum(a + static_cast<int>(b.size())) { ++g_constructions; }
  ~Tracked() { g_destroyed = true; }
  int sum;
};

Tracked& Shared() {
  static NoDestructor<Tracked> instance(1, "abc");
  return *instance;
}

static_assert(std::is_trivially_destructible_v<NoDestructor<std::string>>,
              "a NoDestructor static must register no exit-time destructor");

TEST(NoDestructorTest, BuiltOnceOnFirstUseAndNeverDestroyed) {
  EXPECT_EQ(g_constructions, 0);
  Tracked& first = Shared();
  // 1 plus the three characters of "abc": both constructor arguments arrived.
  EXPECT_EQ(first.sum, 4);
  EXPECT_EQ(&Shared(), &first);
  EXPECT_EQ(g_constructions, 1);

  {
    // Leaving this block ends the wrapper's life, so a destructor passed on to Tracked would set
    // g_destroyed.
    NoDestructor<Tracked> local(2, "");
    EXPECT_EQ(local->sum, 2);
  }
  EXPECT_FALSE(g_destroyed);
}

}  // namespace
}  // namespace base
