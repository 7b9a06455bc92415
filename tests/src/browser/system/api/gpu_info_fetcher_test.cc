/*
 * Checks when and with what the GPU information fetcher settles the promises it is given. Basic
 * requests are answered before the call returns, while complete ones wait for an update from the
 * data manager or, failing that, for a timeout. A mock task runner stands for the UI thread, so
 * tasks and time move only when a test moves them. Since the fetcher and the data manager are
 * reached through GetInstance, the fixture sets their state anew in SetUp and drops the fetcher
 * through the exit callbacks in TearDown.
 */
#include "src/browser/system/api/gpu_info_fetcher.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/at_exit.h"
#include "engine/base/test/test_mock_time_task_runner.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/browser/gpu_data_manager.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class GpuInfoFetcherTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    // The mock runner must be in place before the first request, since the update and the timeout
    // are run through it.
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, runner_);
    content::GpuInfo info;
    info.machine_model_name = "Test Machine";
    info.devices.push_back({.vendor_id = 0x8086, .device_id = 0x46A6, .active = true, .driver = "i915"});
    data_manager()->SetGpuInfoForTesting(info);
    // With this on, a complete request is answered by an update as soon as the runner's tasks run.
    // Tests of the timeout turn it off again.
    data_manager()->SetAnswersInfoRequestsForTesting(true);
  }

  void TearDown() override {
    // The fetcher (with any promise still waiting) goes with the exit-time cleanup, then the isolate.
    base::AtExitManager::ProcessCallbacksNow();
    BindingTest::TearDown();
    // The thread's runner is taken away last, after the fetcher and the isolate that might still
    // use it.
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, nullptr);
  }

  content::GpuDataManager* data_manager() { return content::GpuDataManager::GetInstance(); }

  // A promise the fetcher answers, under `name` as a global; the request starts at once.
  void Request(const char* name, bool complete) {
    // The handle is published as a global before the promise is moved into the fetcher, because
    // the moved-from object can no longer be asked for it.
    binding::Promise<base::Value> promise(isolate());
    SetGlobal(name, promise.GetHandle());
    if (complete) {
      GpuInfoFetcher::GetInstance()->GetCompleteInfo(std::move(promise));
    } else {
      GpuInfoFetcher::GetInstance()->GetBasicInfo(std::move(promise));
    }
  }

  v8::Promise::PromiseState StateOf(const char* name) { return Run(name).ToLocalChecked().As<v8::Promise>()->State(); }

  std::string RunText(const char* source) {
    v8::Local<v8::Value> result;
    if (!Run(source).ToLocal(&result)) return "(threw)";
    return *v8::String::Utf8Value(isolate(), result);
  }

  // Members are destroyed in reverse order, so the exit manager outlives the runner and its
  // handle. The handle is built from runner_ and therefore has to be declared after it.
  base::AtExitManager exit_manager_;
  scoped_refptr<base::TestMockTimeTaskRunner> runner_ = base::MakeRefCounted<base::TestMockTimeTaskRunner>();
  base::SingleThreadTaskRunner::CurrentDefaultHandle runner_handle_{runner_};
};

TEST_F(GpuInfoFetcherTest, BasicInformationIsResolvedBeforeTheRequestReturns) {
  Request("basic", /*complete=*/false);
  // No task has been run yet, so the promise was settled inside the call itself.
  ASSERT_EQ(StateOf("basic"), v8::Promise::kFulfilled);
  // Collected from the machine itself, not from the data manager's record.
  Run("basic.then((info) => { globalThis.info = info; })");
  // The then callback is a microtask. Without this checkpoint the global info might not be set
  // when the next line reads it.
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunText("typeof info === 'object' && info.machineModelName !== 'Test Machine' ? 'own' : 'record'"), "own");
}

TEST_F(GpuInfoFetcherTest, OneUpdateResolvesEveryWaitingRequestWithItsOwnCopy) {
  Request("first", /*complete=*/true);
  Request("second", /*complete=*/true);
  EXPECT_EQ(StateOf("first"), v8::Promise::kPending);
  runner_->RunUntilIdle();
  ASSERT_EQ(StateOf("first"), v8::Promise::kFulfilled);
  ASSERT_EQ(StateOf("second"), v8::Promise::kFulfilled);
  // The values are unpacked into globals so that identity and content can be compared: two
  // different objects with the same JSON.
  Run("Promise.all([first, second]).then(([a, b]) => { globalThis.a = a; globalThis.b = b; })");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunText("String(a !== b && JSON.stringify(a) === JSON.stringify(b))"), "true");
  EXPECT_EQ(RunText("a.machineModelName + ' ' + a.gpuDevice.length + ' ' + a.gpuDevice[0].driverName"),
            "Test Machine 1 i915");
  // The update completed the record.
  EXPECT_EQ(RunText("String(a.auxAttributes.inProcessGpu)"), "true");
}

TEST_F(GpuInfoFetcherTest, ARequestNoUpdateAnswersIsResolvedWithTheCurrentRecordAfterItsTimeout) {
  data_manager()->SetAnswersInfoRequestsForTesting(false);
  Request("waiting", /*complete=*/true);
  // One millisecond short of the timeout the promise must still be pending, and the next
  // millisecond settles it. The pair pins the limit exactly.
  runner_->FastForwardBy(GpuInfoFetcher::kCompleteInfoTimeout - base::TimeDelta::FromMilliseconds(1));
  EXPECT_EQ(StateOf("waiting"), v8::Promise::kPending);
  runner_->FastForwardBy(base::TimeDelta::FromMilliseconds(1));
  ASSERT_EQ(StateOf("waiting"), v8::Promise::kFulfilled);
  Run("waiting.then((info) => { globalThis.info = info; })");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunText("info.machineModelName"), "Test Machine");
}

TEST_F(GpuInfoFetcherTest, AnUpdateBeforeTheTimeoutLeavesNothingForTheTimeoutToAnswer) {
  Request("early", /*complete=*/true);
  runner_->RunUntilIdle();
  EXPECT_EQ(StateOf("early"), v8::Promise::kFulfilled);
  // From here no update comes, so only a timeout can answer the later request.
  data_manager()->SetAnswersInfoRequestsForTesting(false);
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(5));
  Request("later", /*complete=*/true);
  // The first request's timeout passes; the second waits for its own.
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(6));
  EXPECT_EQ(StateOf("later"), v8::Promise::kPending);
  // The later request began at 5 seconds. At 11 seconds it had waited 6 and was still pending; at
  // 15 seconds it has waited 10 and is answered.
  runner_->FastForwardBy(base::TimeDelta::FromSeconds(4));
  EXPECT_EQ(StateOf("later"), v8::Promise::kFulfilled);
}

TEST_F(GpuInfoFetcherTest, RequestsStillWaitingAtExitAreDroppedUnsettled) {
  data_manager()->SetAnswersInfoRequestsForTesting(false);
  Request("unanswered", /*complete=*/true);
  runner_->RunUntilIdle();
  // Destroys the fetcher while the request still waits, ahead of the same call in TearDown.
  base::AtExitManager::ProcessCallbacksNow();
  // Runs the timeout left in the queue, which must neither reach the destroyed fetcher nor settle
  // the promise.
  runner_->FastForwardUntilNoTasksRemain();
  EXPECT_EQ(StateOf("unanswered"), v8::Promise::kPending);
}

}  // namespace
}  // namespace api
