#include "engine/base/native_library/load_on_first_use_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

// The stubs are x86-64 code; elsewhere the build links libraries as they are, and there is nothing to test.
#if defined(__x86_64__)

// The test library's functions, reached through the stubs the build wrote for it.
extern "C" {
double WeighEveryArgument(long a1, long a2, long a3, long a4, long a5, long a6, double d1, double d2, double d3,
                          double d4, double d5, double d6, double d7, double d8, long a7, double d9, long a8,
                          double d10);
double SumWeightedValues(int count, ...);
int AddOne(int value);
}

namespace base::internal {
namespace {

bool TestLibraryIsLoaded() {
  void* handle = dlopen(LOAD_ON_FIRST_USE_TEST_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// What the library's WeighEveryArgument computes, computed here.
double ExpectedWeight(long base, double fraction) {
  double sum = 0;
  for (int i = 1; i <= 8; ++i) sum += i * (base + i);
  const double weights[] = {0.5, 0.25, 0.125, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
  for (int i = 0; i < 10; ++i) sum += weights[i] * (fraction + i);
  return sum;
}

double Weigh(long b, double f) {
  return WeighEveryArgument(b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6,
                            f + 7, b + 7, f + 8, b + 8, f + 9);
}

bool Report(bool right, const char* what) {
  if (!right) std::fprintf(stderr, "wrong: %s\n", what);
  return right;
}

// Each first call runs in a process of its own, in which the library is not loaded yet: the call goes through
// the binder, which loads the library and goes on into the function with the call as it was made; the next
// call goes straight to the function.
struct FirstCallCase {
  const char* name;
  std::function<bool()> call;
};

TEST(LoadOnFirstUseLibraryTest, TheFirstCallLoadsTheLibraryAndReachesTheFunctionWithEveryArgument) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FirstCallCase cases[] = {
      {"integer, vector and stack arguments",
       [] {
         return Report(Weigh(10, 0.5) == ExpectedWeight(10, 0.5), "first call") &&
                Report(Weigh(-3, 2.25) == ExpectedWeight(-3, 2.25), "second call");
       }},
      {"a variadic call",
       [] {
         return Report(SumWeightedValues(3, 1, 0.5, 2, 1.5, 3, 2.5) == 1 * 0.5 + 2 * 1.5 + 3 * 2.5, "first call") &&
                Report(SumWeightedValues(1, 4, 0.25) == 1.0, "second call");
       }},
      {"first calls of several functions on several threads at once",
       [] {
         constexpr int kThreads = 8;
         std::latch start(kThreads);
         // A byte per thread: std::vector<bool> packs the answers into shared words, and writing two bits of one
         // word from two threads at once can lose one of them.
         bool right[kThreads] = {};
         std::vector<std::thread> threads;
         for (int i = 0; i < kThreads; ++i) {
           threads.emplace_back([&, i] {
             start.arrive_and_wait();
             right[i] = i % 2 ? AddOne(i) == i + 1 : Weigh(i, i / 4.0) == ExpectedWeight(i, i / 4.0);
           });
         }
         for (std::thread& thread : threads) thread.join();
         bool all = true;
         for (bool one : right) all = all && one;
         return Report(all, "a thread's call");
       }},
  };
  ASSERT_FALSE(TestLibraryIsLoaded()) << "the test process loaded the library before any call";
  for (const FirstCallCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EXIT(
        {
          bool right = Report(!TestLibraryIsLoaded(), "loaded before the first call") && test_case.call() &&
                       Report(TestLibraryIsLoaded(), "not loaded after the first call");
          std::exit(right ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST(LoadOnFirstUseLibraryTest, ALibraryThatCannotServeTheCallStopsTheProcessWithTheReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* soname;
    const char* function;
    const char* message;
  };
  const Case cases[] = {
      {"libkestrane-no-such-library.so.1", "anything", "The library libkestrane-no-such-library.so.1 cannot be loaded"},
      {LOAD_ON_FIRST_USE_TEST_LIBRARY, "NoSuchFunction",
       "The library " LOAD_ON_FIRST_USE_TEST_LIBRARY " has no function NoSuchFunction"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.soname);
    const char* names[] = {test_case.function};
    void* table[] = {nullptr};
    LoadOnFirstUseLibrary library{test_case.soname, names, table, 1, {}};
    EXPECT_DEATH(BindLoadOnFirstUseFunction(library, 0), test_case.message);
  }
}

}  // namespace
}  // namespace base::internal

#endif  // defined(__x86_64__)
