#include "src/binding/current_environment.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/node_test_fixture.h"

namespace binding {
namespace {

using CurrentEnvironmentTest = testing_support::NodeTest;

TEST_F(CurrentEnvironmentTest, IsTheEnvironmentOfTheCurrentContext) { EXPECT_EQ(CurrentEnvironment(isolate()), env()); }

TEST_F(CurrentEnvironmentTest, NullInABareContext) {
  v8::Local<v8::Context> bare = v8::Context::New(isolate());
  v8::Context::Scope scope(bare);
  EXPECT_EQ(CurrentEnvironment(isolate()), nullptr);
}

TEST_F(CurrentEnvironmentTest, NullWhenNoContextIsEntered) {
  // The test body runs inside the environment's context; another thread that takes the isolate enters none.
  node::Environment* seen = env();
  {
    v8::Unlocker unlocker(isolate());
    std::thread([&] {
      v8::Locker locker(isolate());
      v8::Isolate::Scope isolate_scope(isolate());
      seen = CurrentEnvironment(isolate());
    }).join();
  }
  EXPECT_EQ(seen, nullptr);
}

}  // namespace
}  // namespace binding
