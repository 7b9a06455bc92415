#include "src/binding/function_data_holder.h"

#include <gtest/gtest.h>

#include "engine/base/functional/bind.h"
#include "src/binding/dictionary.h"
#include "src/binding/function_template.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// Bound into a member's callback: its deletion shows that the member's holder (which owns the callback) is
// gone.
struct Probe {
  explicit Probe(int* deletions) : deletions(deletions) {}
  ~Probe() { ++*deletions; }
  int* deletions;
};

int Read(Probe* probe) { return 7; }

using FunctionDataHolderTest = testing_support::BindingTest;

TEST_F(FunctionDataHolderTest, HolderIsDeletedAfterItsFunctionIsCollected) {
  int deletions = 0;
  {
    // A context of its own, so that nothing else keeps the function (or its template) alive once it goes.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Context> scratch = v8::Context::New(isolate());
    v8::Context::Scope enter(scratch);
    Dictionary global(isolate(), scratch->Global());
    ASSERT_TRUE(global.SetMethod("read", base::BindRepeating(&Read, base::Owned(new Probe(&deletions)))));
    v8::Local<v8::Value> result = v8::Script::Compile(scratch, gin::StringToV8(isolate(), "read()"))
                                      .ToLocalChecked()
                                      ->Run(scratch)
                                      .ToLocalChecked();
    EXPECT_EQ(result.As<v8::Int32>()->Value(), 7);
  }
  EXPECT_EQ(deletions, 0);
  CollectAllGarbage();
  EXPECT_EQ(deletions, 1);
}

TEST_F(FunctionDataHolderTest, HolderIsDeletedWhenTheIsolateIsTornDown) {
  int deletions = 0;
  {
    testing_support::SecondEnvironment second;
    Dictionary global(second.isolate(), second.context()->Global());
    ASSERT_TRUE(global.SetMethod("read", base::BindRepeating(&Read, base::Owned(new Probe(&deletions)))));
    EXPECT_EQ(second.RunToString("read()"), "7");
  }
  EXPECT_EQ(deletions, 1);
}

}  // namespace
}  // namespace binding
