#include "src/binding/promise.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "src/binding/process_policy.h"
#include "tests/src/binding/off_thread_test.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// This executable keeps the default process policy, the main process's; tests/src/binding/renderer_process_test.cc
// has a renderer's.
class MainProcessPromiseTest : public OffThreadTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetProcessPolicy(), ProcessPolicy());
    OffThreadTest::SetUp();
  }
};

TEST_F(MainProcessPromiseTest, ResolvePromiseOnTheIsolateThreadResolvesAtOnce) {
  Promise<void> promise(isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  Promise<void>::ResolvePromise(std::move(promise));
  EXPECT_EQ(handle->State(), v8::Promise::kFulfilled);
  EXPECT_TRUE(handle->Result()->IsUndefined());
  EXPECT_EQ(promise.isolate(), nullptr);
  EXPECT_TRUE(promise.GetHandle().IsEmpty());
}

TEST_F(MainProcessPromiseTest, ResolutionFromAWorkerWaitsForTheIsolateThread) {
  ExpectResolutionFromAWorkerWaitsForTheIsolateThread();
}

TEST_F(MainProcessPromiseTest, SettlingRunsTheMicrotasksQueuedBeforeIt) {
  Promise<void> promise(isolate());
  SetGlobal("settled", promise.GetHandle());
  Run("globalThis.log = []; settled.then(() => log.push('reaction')); "
      "Promise.resolve().then(() => log.push('queued earlier'));");
  EXPECT_EQ(RunToString("log.join()"), "");
  promise.Resolve();
  // The checkpoint came before the resolution; the reaction that the resolution queued has not run yet.
  EXPECT_EQ(RunToString("log.join()"), "queued earlier");
  RunPendingTasks();
  EXPECT_EQ(RunToString("log.join()"), "queued earlier,reaction");
}

TEST_F(MainProcessPromiseTest, SettlesWithConvertedValuesErrorsAndScriptValues) {
  Promise<std::string> text(isolate());
  Promise<int32_t> number(isolate());
  Promise<v8::Local<v8::Value>> script_value(isolate());
  PromiseBase rejected(isolate());
  PromiseBase failed(isolate());
  SetGlobal("text", text.GetHandle());
  SetGlobal("number", number.GetHandle());
  SetGlobal("scriptValue", script_value.GetHandle());
  SetGlobal("rejected", rejected.GetHandle());
  SetGlobal("failed", failed.GetHandle());
  Run(R"(
    globalThis.seen = {};
    text.then(v => seen.text = v);
    number.then(v => seen.number = v);
    scriptValue.then(v => seen.scriptValue = v);
    rejected.catch(v => seen.rejected = v);
    failed.catch(e => seen.failed = `${e instanceof Error}:${e.message}`);
  )");
  EXPECT_TRUE(text.Resolve("ünïcode").FromMaybe(false));
  EXPECT_TRUE(number.Resolve(-7).FromMaybe(false));
  EXPECT_TRUE(script_value.Resolve(Run("({a: 1})").ToLocalChecked()).FromMaybe(false));
  EXPECT_TRUE(rejected.Reject(v8::Number::New(isolate(), 3)).FromMaybe(false));
  EXPECT_TRUE(failed.RejectWithErrorMessage("no such session").FromMaybe(false));
  RunPendingTasks();
  EXPECT_EQ(RunToString("JSON.stringify(seen)"),
            R"({"text":"ünïcode","number":-7,"scriptValue":{"a":1},"rejected":3,"failed":"true:no such session"})");
}

TEST_F(MainProcessPromiseTest, SettlesInTheContextItWasMadeIn) {
  v8::Local<v8::Context> other = v8::Context::New(isolate());
  v8::Local<v8::Promise> handle;
  {
    v8::Context::Scope scope(other);
    Promise<void> promise(isolate());
    handle = promise.GetHandle();
    EXPECT_EQ(promise.GetContext(), other);
    // Back in the test's context for the settlement.
    v8::Context::Scope test_context(context());
    PromiseBase moved = std::move(promise);
    EXPECT_EQ(moved.GetContext(), other);
    EXPECT_TRUE(moved.RejectWithErrorMessage("boom").FromMaybe(false));
  }
  ASSERT_EQ(handle->State(), v8::Promise::kRejected);
  v8::Local<v8::Context> error_context;
  ASSERT_TRUE(handle->Result().As<v8::Object>()->GetCreationContext().ToLocal(&error_context));
  EXPECT_EQ(error_context, other);
}

TEST_F(MainProcessPromiseTest, MovingLeavesTheSourceEmptyAndTheTargetSettleable) {
  Promise<void> original(isolate());
  v8::Local<v8::Promise> handle = original.GetHandle();
  Promise<void> target(isolate());
  v8::Local<v8::Promise> replaced = target.GetHandle();
  {
    Promise<void> moved(std::move(original));
    target = std::move(moved);
    // `moved` goes out of scope here; it holds nothing of the promise any more.
  }
  EXPECT_EQ(original.isolate(), nullptr);
  EXPECT_TRUE(original.GetInner().IsEmpty());
  EXPECT_FALSE(original.Resolve().FromJust());

  Promise<void>& self = target;
  target = std::move(self);
  EXPECT_EQ(target.GetHandle(), handle);
  EXPECT_TRUE(target.Resolve().FromMaybe(false));
  EXPECT_EQ(handle->State(), v8::Promise::kFulfilled);
  // The promise that `target` held before the move was dropped unsettled.
  EXPECT_EQ(replaced->State(), v8::Promise::kPending);
}

TEST_F(MainProcessPromiseTest, ResolvedPromiseIsFulfilledWithUndefined) {
  v8::Local<v8::Promise> promise = Promise<void>::ResolvedPromise(isolate());
  EXPECT_EQ(promise->State(), v8::Promise::kFulfilled);
  EXPECT_TRUE(promise->Result()->IsUndefined());
}

// A promise dropped unsettled on a worker has its handles disposed back on the isolate's thread.
TEST_F(MainProcessPromiseTest, DroppingOnAWorkerReleasesTheHandlesOnTheIsolateThread) {
  v8::Global<v8::Promise> observer;
  std::optional<Promise<void>> promise;
  {
    v8::HandleScope scope(isolate());
    promise.emplace(isolate());
    observer.Reset(isolate(), promise->GetHandle());
    observer.SetWeak();
  }
  RunOnWorker(base::BindOnce([](Promise<void> dropped) {}, std::move(*promise)));
  CollectAllGarbage();
  EXPECT_FALSE(observer.IsEmpty());
  RunIsolateThreadTasks();
  CollectAllGarbage();
  EXPECT_TRUE(observer.IsEmpty());
}

// An engine callback can hold a promise until after the script environment is gone (dropped at exit): the
// isolate's teardown releases the handles, so that settling or dropping it later touches no dead isolate.
TEST_F(MainProcessPromiseTest, APromiseHeldPastItsIsolateIsReleasedByTheTeardown) {
  std::optional<Promise<void>> held;
  {
    testing_support::SecondEnvironment second;
    v8::HandleScope scope(second.isolate());
    held.emplace(second.isolate());
    EXPECT_FALSE(held->GetHandle().IsEmpty());
  }
  EXPECT_EQ(held->Resolve(), v8::Just(false));
  EXPECT_EQ(held->RejectWithErrorMessage("late"), v8::Just(false));
  held.reset();
}

}  // namespace
}  // namespace binding
