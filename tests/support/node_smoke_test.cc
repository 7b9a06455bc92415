/*
 * Checks the NodeTest fixture itself: scripts run in the embedded Node, exceptions come back as
 * text, and a forced collection runs weak callbacks of both passes.
 */
#include <gtest/gtest.h>

#include "tests/support/node_test_fixture.h"

namespace {

using NodeSmokeTest = testing_support::NodeTest;

TEST_F(NodeSmokeTest, EvaluatesScriptAndSeesTheEmbeddedNode) {
  EXPECT_EQ(RunToNumber("1 + 1"), 2);
  EXPECT_EQ(RunToString("process.versions.node.split('.')[0]"), "18");
  EXPECT_EQ(RunToString("typeof require('fs').readFileSync"), "function");
}

TEST_F(NodeSmokeTest, ReportsExceptions) {
  EXPECT_EQ(RunExpectingException("throw new TypeError('nope')"), "TypeError: nope");
  EXPECT_EQ(RunExpectingException("1"), "");
}

TEST_F(NodeSmokeTest, ForcedCollectionRunsBothWeakCallbackPasses) {
  struct Counts {
    int first = 0;
    int second = 0;
    v8::Global<v8::Object> handle;
  } counts;
  {
    // This scope must close before the collection, or the local handle would keep the object
    // alive.
    v8::HandleScope scope(isolate());
    counts.handle.Reset(isolate(), v8::Object::New(isolate()));
  }
  counts.handle.SetWeak(
      &counts,
      [](const v8::WeakCallbackInfo<Counts>& info) {
        info.GetParameter()->first++;
        // V8 requires the first pass to reset the handle; other work belongs in the second pass.
        info.GetParameter()->handle.Reset();
        info.SetSecondPassCallback([](const v8::WeakCallbackInfo<Counts>& info) { info.GetParameter()->second++; });
      },
      v8::WeakCallbackType::kParameter);
  CollectAllGarbage();
  EXPECT_EQ(counts.first, 1);
  EXPECT_EQ(counts.second, 1);
}

}  // namespace
